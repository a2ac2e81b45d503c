/*
 * Fixed-capacity byte buffer with a cursor and a chosen byte order.
 *
 * The module channel builds its little-endian frame headers with it and the
 * job envelope its big-endian packets. A transfer of n bytes is refused with
 * -1 when it would pass the end of the buffer (or the cursor is negative);
 * a refused transfer stores and reads nothing and leaves the cursor alone.
 */
#ifndef TELV_COMMON_BUFTOOL_H
#define TELV_COMMON_BUFTOOL_H

#include <stdint.h>

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct buftool {
  unsigned char *data; /* storage, zero-filled at creation */
  int size;            /* capacity in bytes; the buffer never grows */
  int big_endian;      /* 0: least significant byte first */
  int pos;             /* index of the next byte to write or read */
} buftool;

/* Makes a zero-filled buffer of `size` bytes; NULL when memory runs out or
 * the size is negative. A non-zero `big_endian` selects big-endian order. */
TELV_EXPORT buftool *buftool_new(int size, int big_endian);
TELV_EXPORT void buftool_destroy(buftool *buf);

/* Accessors; each accepts NULL (data: NULL, the ints: -1). */
TELV_EXPORT unsigned char *buftool_data(buftool *buf);
TELV_EXPORT int buftool_pos(buftool *buf);
TELV_EXPORT int buftool_set_pos(buftool *buf, int pos);
TELV_EXPORT int buftool_size(buftool *buf);

/* Writers: return the number of bytes stored (1, 2, 4 or len) or -1. */
TELV_EXPORT int buftool_write_byte(buftool *buf, int value);
TELV_EXPORT int buftool_write_short(buftool *buf, int value);
TELV_EXPORT int buftool_write_long(buftool *buf, int64_t value);
TELV_EXPORT int buftool_write_int(buftool *buf, int value);
TELV_EXPORT int buftool_write(buftool *buf, const void *bytes, int len);

/* Readers: return the number of bytes read or -1; on -1 the out argument
 * keeps its old content. read_long sign-extends the 32-bit value. */
TELV_EXPORT int buftool_read_byte(buftool *buf, unsigned char *out);
TELV_EXPORT int buftool_read_short(buftool *buf, int16_t *out);
TELV_EXPORT int buftool_read_long(buftool *buf, int64_t *out);
TELV_EXPORT int buftool_read_int(buftool *buf, int *out);
TELV_EXPORT int buftool_read(buftool *buf, void *dest, int len);

#ifdef __cplusplus
}
#endif

#endif
