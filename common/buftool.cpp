// Fixed-capacity byte buffer with a cursor and a chosen byte order.
#include "common/buftool.h"

#include <cstdlib>
#include <cstring>

namespace {

// True when n bytes fit between the cursor and the end of the buffer.
bool fits(const buftool *buf, int n) {
  // The limit is size - n rather than pos + n because a cursor near INT_MAX would overflow the
  // sum. With size 8 and pos 6, two bytes fit (6 <= 6) but three do not (6 <= 5). The cursor is
  // tested on both sides because buftool_set_pos takes any value.
  return buf != nullptr && n >= 0 && buf->pos >= 0 && buf->pos <= buf->size - n;
}

// Stores the low `width` bytes of value at the cursor in the buffer's order.
int store(buftool *buf, uint64_t value, int width) {
  if (!fits(buf, width)) return -1;
  unsigned char *out = buf->data + buf->pos;
  for (int i = 0; i < width; ++i) {
    // Storing 0x1234 in two bytes uses shifts 8 then 0 in big-endian order (12 34), and 0 then 8
    // in little-endian order (34 12).
    int shift = buf->big_endian ? 8 * (width - 1 - i) : 8 * i;
    // The cast drops the higher bits, so an oversized value is cut, not refused: 0x1ff written as
    // one byte stores 0xff.
    out[i] = static_cast<unsigned char>(value >> shift);
  }
  buf->pos += width;
  return width;
}

// Assembles `width` bytes at the cursor in the buffer's order.
bool load(buftool *buf, int width, uint64_t *value) {
  if (!fits(buf, width)) return false;
  const unsigned char *in = buf->data + buf->pos;
  uint64_t result = 0;
  for (int i = 0; i < width; ++i) {
    int shift = buf->big_endian ? 8 * (width - 1 - i) : 8 * i;
    // Widening comes before the shift, since a byte of 0x80 or more shifted by 24 would not fit a
    // 32-bit int.
    result |= static_cast<uint64_t>(in[i]) << shift;
  }
  buf->pos += width;
  *value = result;
  return true;
}

}  // namespace

extern "C" {

buftool *buftool_new(int size, int big_endian) {
  if (size < 0) return nullptr;
  auto *buf = static_cast<buftool *>(std::calloc(1, sizeof(buftool)));
  if (buf == nullptr) return nullptr;
  // calloc(0) may give NULL; one spare byte keeps data valid for size 0.
  buf->data = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(size) + 1, 1));
  if (buf->data == nullptr) {
    std::free(buf);
    return nullptr;
  }
  buf->size = size;
  buf->big_endian = big_endian != 0;
  buf->pos = 0;
  return buf;
}

void buftool_destroy(buftool *buf) {
  if (buf == nullptr) return;
  std::free(buf->data);
  std::free(buf);
}

unsigned char *buftool_data(buftool *buf) {
  return buf != nullptr ? buf->data : nullptr;
}
int buftool_pos(buftool *buf) {
  return buf != nullptr ? buf->pos : -1;
}
int buftool_size(buftool *buf) {
  return buf != nullptr ? buf->size : -1;
}

// The position is stored unchecked; one outside the buffer makes later transfers fail in fits(),
// while one equal to size still permits transfers of zero bytes.
int buftool_set_pos(buftool *buf, int pos) {
  if (buf == nullptr) return -1;
  buf->pos = pos;
  return pos;
}

int buftool_write_byte(buftool *buf, int value) {
  return store(buf, static_cast<uint64_t>(value), 1);
}
int buftool_write_short(buftool *buf, int value) {
  return store(buf, static_cast<uint64_t>(value), 2);
}
int buftool_write_long(buftool *buf, int64_t value) {
  return store(buf, static_cast<uint64_t>(value), 4);
}
int buftool_write_int(buftool *buf, int value) {
  return buftool_write_long(buf, value);
}

int buftool_write(buftool *buf, const void *bytes, int len) {
  // fits() also refuses a negative len, which the cast to size_t below would turn into a huge
  // count. A null pointer is accepted only with len 0.
  if (!fits(buf, len) || (bytes == nullptr && len > 0)) return -1;
  if (len > 0) std::memcpy(buf->data + buf->pos, bytes, static_cast<size_t>(len));
  buf->pos += len;
  return len;
}

int buftool_read_byte(buftool *buf, unsigned char *out) {
  uint64_t value;
  // Testing out before calling load() keeps the cursor still when there is nowhere to put the
  // result.
  if (out == nullptr || !load(buf, 1, &value)) return -1;
  *out = static_cast<unsigned char>(value);
  return 1;
}

// The two bytes are taken as a signed number: ff fe in big-endian order gives 0xfffe, which is -2.
int buftool_read_short(buftool *buf, int16_t *out) {
  uint64_t value;
  if (out == nullptr || !load(buf, 2, &value)) return -1;
  *out = static_cast<int16_t>(static_cast<uint16_t>(value));
  return 2;
}

int buftool_read_long(buftool *buf, int64_t *out) {
  uint64_t value;
  if (out == nullptr || !load(buf, 4, &value)) return -1;
  *out = static_cast<int32_t>(static_cast<uint32_t>(value));
  return 4;
}

int buftool_read_int(buftool *buf, int *out) {
  int64_t value;
  if (out == nullptr || buftool_read_long(buf, &value) < 0) return -1;
  *out = static_cast<int>(value);
  return 4;
}

int buftool_read(buftool *buf, void *dest, int len) {
  if (!fits(buf, len) || (dest == nullptr && len > 0)) return -1;
  if (len > 0) std::memcpy(dest, buf->data + buf->pos, static_cast<size_t>(len));
  buf->pos += len;
  return len;
}

}  // extern "C"
