// out_chain blocks and their writing.
#include "module/out-chain.h"

#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace telv::module {

void OutChain::append(OutChain &&other) {
  blocks_.insert(blocks_.end(), std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  other.blocks_.clear();
}

long OutChain::write(int fd) const {
  long total = 0;
  for (const auto &block : blocks_) {
    if (block.empty()) continue;
    long written = write_all(fd, block.data(), block.size());
    if (written < 0) return written;
    total += written;
  }
  return total;
}

std::vector<uint8_t> OutChain::joined() const {
  std::vector<uint8_t> all;
  for (const auto &block : blocks_) all.insert(all.end(), block.begin(), block.end());
  return all;
}

// A packet is one unit for the printer: a block cut short by a partial write
// would corrupt the whole envelope, so the rest is written too.
long write_all(int fd, const void *bytes, size_t len) {
  const auto *p = static_cast<const uint8_t *>(bytes);
  size_t done = 0;
  while (done < len) {
    ssize_t n = ::write(fd, p + done, len - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(len);
}

}  // namespace telv::module
