// EndOutput: the last data packet, the footer, and the replay of the
// collation file when the module collates the copies itself.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "module/job-setup.h"
#include "module/module.h"
#include "module/packet.h"
#include "module/section-builder.h"

namespace telv::module {

namespace {

constexpr int32_t kModel2DeviceInfo = 0x200;  // model_method2 bit 9
constexpr size_t kReplayPiece = 1024;

std::optional<OutChain> build_footer(const Module &module) {
  const job_params &params = module.params;
  OutChain footer;
  if (!add_packet(footer, kPageEnd, 0, {}, params)) return std::nullopt;
  if (!add_packet(footer, kDocEnd, 0, {}, params)) return std::nullopt;
  if ((params.model_method2 & kModel2DeviceInfo) != 0) {
    if (!add_attribute(footer, kJobAttr, device_information_block(module.options), params)) {
      return std::nullopt;
    }
  }
  if (!add_packet(footer, kJobEnd, 0, {0}, params)) return std::nullopt;
  return footer;
}

void close_debug_copy(Module &module) {
  if (module.params.debug_fd > 0) ::close(module.params.debug_fd);
  module.params.debug_fd = 0;
}

// Copies the finished envelope from the collation file to the output once
// for every further copy.
void replay_collation_file(Module &module) {
  const int fd = module.params.collate_fd;
  for (int copy = 0; copy < module.params.replay_count; ++copy) {
    if (::lseek(fd, 0, SEEK_SET) < 0) break;
    char piece[kReplayPiece];
    while (true) {
      ssize_t n = ::read(fd, piece, sizeof piece);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (write_all(module.output_fd, piece, static_cast<size_t>(n)) < 0) return;
    }
  }
}

}  // namespace

int end_output(Module &module) {
  auto last = data_packet(module.data_buffer.data(), static_cast<size_t>(module.buffered), false,
                          module.params);
  if (!last) return -1;
  OutChain last_unit;
  last_unit.add(std::move(*last));
  write_unit(module, last_unit);
  module.buffered = 0;

  auto footer = build_footer(module);
  if (!footer) {
    close_debug_copy(module);
    std::fputs("DEBUG: EndOutput output_footer Error\n", stderr);
    return -1;
  }
  long result = write_unit(module, *footer);
  close_debug_copy(module);
  if (result < 0) {
    std::fputs("DEBUG: EndOutput output_footer Error\n", stderr);
    return -1;
  }
  if (module.params.collate_fd >= 0) {
    // A job whose output was disabled may have left part of its header in
    // the collation file; replaying it would put broken envelopes out.
    if (module.params.output_disabled == 0) replay_collation_file(module);
    close_collation_file(module);
  }
  return 0;
}

}  // namespace telv::module
