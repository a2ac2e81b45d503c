/*
 * libdvio: open, read, write and close on a device node through a table of
 * operations that the host supplies and dviolibCreate fills.
 *
 * Results: 0 or a byte count on success; -1 no handle or a failed close, read
 * or write; -2 a read or write interrupted by a signal (repeat the call); -5
 * no path, device busy beyond the retries, or the open failed otherwise.
 */
#ifndef TELV_DEVIO_DVIO_H
#define TELV_DEVIO_DVIO_H

#include <sys/types.h>

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dviolib_handle {
  int fd;     /* descriptor of the open device */
  char *path; /* copy of the path given to open; NULL before open */
} dviolib_handle;

/* The host's operation table, filled by dviolibCreate in this order. */
typedef struct dviolib_ops {
  void (*destroy)(dviolib_handle *handle);
  int (*open)(dviolib_handle *handle, const char *path);
  int (*close)(dviolib_handle *handle);
  ssize_t (*read)(dviolib_handle *handle, void *buffer, size_t size);
  ssize_t (*write)(dviolib_handle *handle, const void *bytes, size_t length);
  int (*control)(dviolib_handle *handle, int request, void *in, void *out); /* left empty */
} dviolib_ops;

enum { DVIO_ERROR = -1, DVIO_INTERRUPTED = -2, DVIO_OPEN_FAILED = -5 };

/* Makes a zero-filled handle and fills `ops` (control stays NULL). Returns
 * NULL when memory runs out or ops is NULL; the table is then untouched. */
TELV_EXPORT dviolib_handle *dviolibCreate(dviolib_ops *ops);

/* Frees the handle and its path copy; the device is not closed. */
TELV_EXPORT void dviolibDestroy(dviolib_handle *handle);

/* Opens `path` for reading and writing, retrying a busy device six times at
 * 100 ms intervals. 0, -1 (no handle) or -5. */
TELV_EXPORT int dviolibOpen(dviolib_handle *handle, const char *path);

/* Closes the device: the result of close (0 or -1); -1 for no handle. */
TELV_EXPORT int dviolibClose(dviolib_handle *handle);

/* One read of at most `size` bytes: the count (0 at the end), -2 or -1. */
TELV_EXPORT ssize_t dviolibRead(dviolib_handle *handle, void *buffer, size_t size);

/* One write: the count written (partial writes are the caller's to repeat),
 * -2 or -1. */
TELV_EXPORT ssize_t dviolibWrite(dviolib_handle *handle, const void *bytes, size_t length);

/* Device control is not supported: always -1. Exported, not in the table. */
TELV_EXPORT int dviolibControl(dviolib_handle *handle, int request, void *in, void *out);

#ifdef __cplusplus
}
#endif

#endif
