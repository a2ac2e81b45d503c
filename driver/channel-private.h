// Descriptor helpers shared by the module channel and the module client.
#ifndef TELV_DRIVER_CHANNEL_PRIVATE_H
#define TELV_DRIVER_CHANNEL_PRIVATE_H

#include <signal.h>

#include <cstddef>

namespace telv {

// Blocks SIGPIPE in the calling thread for the lifetime of the object, so that
// a write to a pipe whose reader has gone fails with EPIPE instead of ending
// the host. A SIGPIPE raised meanwhile is consumed before the old mask comes
// back, unless one was already pending before; the host's handler and mask
// are left as they were. Blocks nest: one inside another does nothing.
class SigpipeBlock {
 public:
  SigpipeBlock();
  ~SigpipeBlock();
  SigpipeBlock(const SigpipeBlock &) = delete;
  SigpipeBlock &operator=(const SigpipeBlock &) = delete;

 private:
  sigset_t old_mask_{};
  bool blocked_ = false;
  bool was_pending_ = false;
};

// Writes all `len` bytes to `fd`, repeating partial and interrupted writes.
// Returns 0, or -1 on a write error. Does not touch signals.
int write_all(int fd, const void *bytes, std::size_t len);

// Writes `first` and then `second` (either may be empty) with writev,
// repeating partial and interrupted writes. Returns 0, or -1 on an error.
int write_all2(int fd, const void *first, std::size_t first_len, const void *second,
               std::size_t second_len);

// As write_all, with SIGPIPE blocked around the writes (for pipes to a child).
int write_all_nosigpipe(int fd, const void *bytes, std::size_t len);

// Reads until `len` bytes arrived, the pipe ends or an error occurs; repeats
// interrupted reads. Returns the number of bytes read, or -1 on an error.
long read_all(int fd, void *dest, std::size_t len);

}  // namespace telv

#endif
