// Whole-buffer reads and writes on descriptors, and SIGPIPE blocking around
// writes to the module's pipes.
#include <errno.h>
#include <pthread.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include "driver/channel-private.h"

namespace telv {

namespace {
// Blocks alive in this thread: only the outermost one touches the mask, so
// that an operation that writes many frames pays for it once.
thread_local int g_block_depth = 0;
// Set when a write in this thread failed with EPIPE, the only way our writes
// raise SIGPIPE: a block with no such write has nothing to consume.
thread_local bool g_broken_pipe = false;
}  // namespace

// Two system calls per block in the usual case (block, restore). The
// pending set is read only where it matters: before the block when the host
// had SIGPIPE blocked already (a pending one then is the host's and stays),
// and at the end when one of our writes met a closed pipe.
SigpipeBlock::SigpipeBlock() {
  if (g_block_depth++ > 0) return;
  g_broken_pipe = false;
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask_) == 0;
  if (blocked_ && sigismember(&old_mask_, SIGPIPE) == 1) {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0) was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
}

SigpipeBlock::~SigpipeBlock() {
  if (--g_block_depth > 0 || !blocked_) return;
  if (g_broken_pipe && !was_pending_) {
    // Drop the SIGPIPE our own writes raised; it would otherwise be delivered
    // to the host as soon as the mask is restored.
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &no_wait) == -1 && errno == EINTR) {
      }
    }
  }
  g_broken_pipe = false;
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

int write_all(int fd, const void *bytes, std::size_t len) {
  return write_all2(fd, bytes, len, nullptr, 0);
}

int write_all2(int fd, const void *first, std::size_t first_len, const void *second,
               std::size_t second_len) {
  iovec parts[2] = {{const_cast<void *>(first), first_len},
                    {const_cast<void *>(second), second_len}};
  iovec *part = parts;
  int left = 2;
  while (left > 0) {
    if (part->iov_len == 0) {
      ++part;
      --left;
      continue;
    }
    ssize_t n = ::writev(fd, part, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) g_broken_pipe = true;
      return -1;
    }
    if (n == 0) return -1;
    auto done = static_cast<std::size_t>(n);
    while (left > 0 && done >= part->iov_len) {
      done -= part->iov_len;
      ++part;
      --left;
    }
    if (left > 0) {
      part->iov_base = static_cast<char *>(part->iov_base) + done;
      part->iov_len -= done;
    }
  }
  return 0;
}

int write_all_nosigpipe(int fd, const void *bytes, std::size_t len) {
  int saved_errno = 0;
  int result;
  {
    SigpipeBlock guard;
    result = write_all(fd, bytes, len);
    saved_errno = errno;
  }
  errno = saved_errno;
  return result;
}

long read_all(int fd, void *dest, std::size_t len) {
  auto *p = static_cast<unsigned char *>(dest);
  std::size_t got = 0;
  while (got < len) {
    ssize_t n = ::read(fd, p + got, len - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;  // end of the pipe
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

}  // namespace telv
