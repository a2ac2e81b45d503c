// out_chain: the owned byte blocks in which the section builders hand over
// envelope bytes, written block by block to a descriptor.
#ifndef TELV_MODULE_OUT_CHAIN_H
#define TELV_MODULE_OUT_CHAIN_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telv::module {

class OutChain {
 public:
  // Adds a block holding a copy of `bytes` (an empty block is allowed).
  void add(std::vector<uint8_t> bytes) { blocks_.push_back(std::move(bytes)); }
  // Links the blocks of `other` after the last block of this chain.
  void append(OutChain &&other);

  // Writes the blocks in order to `fd`, skipping empty ones. Returns the sum
  // of the bytes written, or the negative result of the first failed write.
  long write(int fd) const;

  bool empty() const { return blocks_.empty(); }
  const std::vector<std::vector<uint8_t>> &blocks() const { return blocks_; }
  // All blocks joined into one byte sequence.
  std::vector<uint8_t> joined() const;

 private:
  std::vector<std::vector<uint8_t>> blocks_;
};

// Writes all of `len` bytes, repeating partial writes and interrupted calls.
// Returns `len`, or -1 on a write error.
long write_all(int fd, const void *bytes, size_t len);

}  // namespace telv::module

#endif
