// libdvio: uniform open, read, write and close on a device node.
#include "devio/dvio.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// This counts the first open too, so a device that stays busy costs five pauses, about half a
// second, before the failure is reported.
constexpr int kOpenAttempts = 6;
constexpr long kBusyPauseNs = 100L * 1000 * 1000;

void pause_busy() {
  struct timespec pause = {0, kBusyPauseNs};
  // nanosleep writes the unslept time back into pause, so a signal leads to sleeping the
  // remainder, not the full interval again.
  while (nanosleep(&pause, &pause) == -1 && errno == EINTR) {
  }
}

// Must run directly after the system call, because another call in between could change errno.
ssize_t transfer_result(ssize_t n) {
  if (n >= 0) return n;
  return errno == EINTR ? DVIO_INTERRUPTED : DVIO_ERROR;
}

}  // namespace

extern "C" {

dviolib_handle *dviolibCreate(dviolib_ops *ops) {
  if (ops == nullptr) return nullptr;
  auto *handle = static_cast<dviolib_handle *>(std::calloc(1, sizeof(dviolib_handle)));
  // Leaving before the table is filled is what keeps the host's ops unchanged on failure.
  if (handle == nullptr) return nullptr;
  ops->destroy = dviolibDestroy;
  ops->open = dviolibOpen;
  ops->close = dviolibClose;
  ops->read = dviolibRead;
  ops->write = dviolibWrite;
  ops->control = nullptr;
  return handle;
}

void dviolibDestroy(dviolib_handle *handle) {
  if (handle == nullptr) return;
  std::free(handle->path);
  std::free(handle);
}

int dviolibOpen(dviolib_handle *handle, const char *path) {
  if (handle == nullptr) return DVIO_ERROR;
  if (path == nullptr) return DVIO_OPEN_FAILED;

  int fd = -1;
  for (int attempt = 1;; ++attempt) {
    fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd >= 0) break;
    // Only EBUSY is worth another try. The attempt count is tested before the pause, so the last
    // failure returns at once.
    if (errno != EBUSY || attempt == kOpenAttempts) return DVIO_OPEN_FAILED;
    pause_busy();
  }

  // The handle changes only after a successful open; a failed one leaves the earlier descriptor
  // and path in place.
  handle->fd = fd;
  // A reopened handle keeps only the newest path.
  std::free(handle->path);
  size_t len = std::strlen(path);
  handle->path = static_cast<char *>(std::calloc(len + 1, 1));
  // The copy leaves out the terminating zero, which calloc has already supplied. If the allocation
  // fails, path stays NULL and the open still counts as successful.
  if (handle->path != nullptr) std::memcpy(handle->path, path, len);
  return 0;
}

int dviolibClose(dviolib_handle *handle) {
  if (handle == nullptr) return DVIO_ERROR;
  return close(handle->fd) == 0 ? 0 : DVIO_ERROR;
}

ssize_t dviolibRead(dviolib_handle *handle, void *buffer, size_t size) {
  if (handle == nullptr) return DVIO_ERROR;
  return transfer_result(read(handle->fd, buffer, size));
}

ssize_t dviolibWrite(dviolib_handle *handle, const void *bytes, size_t length) {
  if (handle == nullptr) return DVIO_ERROR;
  return transfer_result(write(handle->fd, bytes, length));
}

int dviolibControl(dviolib_handle *, int, void *, void *) {
  return DVIO_ERROR;
}

}  // extern "C"
