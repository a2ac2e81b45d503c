/*
 * Byte-level helpers of the decoder: the TELV parameter encoding, PackBits
 * expansion and hex output.
 */
#include <cinttypes>
#include <cstdio>

#include "tools/telvdump/telvdump.h"

namespace telvdump {

namespace {

// A parameter is at most five 6-bit group bytes and one final byte; more
// would overflow 32 bits.
constexpr int kMaxGroupBytes = 5;

bool is_group_byte(uint8_t b) {
  return b >= 0x40 && b <= 0x7F;
}
bool is_final_byte(uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}

}  // namespace

// Group bytes carry the magnitude divided by 16, most significant group
// first; the final byte carries the sign (0x10 set for zero or more) and the
// magnitude modulo 16.
bool read_param(const uint8_t *data, size_t size, size_t *pos, int32_t *value, std::string *why) {
  size_t p = *pos;
  uint64_t high = 0;
  int groups = 0;
  while (p < size && is_group_byte(data[p])) {
    if (++groups > kMaxGroupBytes) {
      *pos = p;
      if (why) *why = "parameter longer than six bytes";
      return false;
    }
    high = (high << 6) | (data[p] - 0x40u);
    ++p;
  }
  if (p >= size) {
    *pos = p;
    if (why) *why = "data ends inside a parameter";
    return false;
  }
  if (!is_final_byte(data[p])) {
    *pos = p;
    if (why) {
      char buf[64];
      snprintf(buf, sizeof buf, "byte 0x%02x where a parameter byte was expected", data[p]);
      *why = buf;
    }
    return false;
  }
  const uint8_t last = data[p];
  const uint64_t magnitude = high * 16 + (last & 0x0F);
  const bool negative = (last & 0x10) == 0;
  if ((negative && magnitude > 0x80000000ull) || (!negative && magnitude > 0x7FFFFFFFull)) {
    if (why) *why = "parameter out of the 32-bit range";
    return false;
  }
  *value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
  *pos = p + 1;
  return true;
}

// Standard PackBits: control n in 0..127 copies n + 1 literal bytes, n in
// -127..-1 repeats the next byte 1 - n times, -128 is a no-op.
bool packbits_decode(const uint8_t *data, size_t size, std::vector<uint8_t> &out,
                     size_t *bad_offset) {
  size_t p = 0;
  while (p < size) {
    const auto n = static_cast<int8_t>(data[p]);
    if (n >= 0) {
      const size_t count = static_cast<size_t>(n) + 1;
      if (size - p - 1 < count) {
        if (bad_offset) *bad_offset = p;
        return false;
      }
      out.insert(out.end(), data + p + 1, data + p + 1 + count);
      p += 1 + count;
    } else if (n != -128) {
      if (p + 1 >= size) {
        if (bad_offset) *bad_offset = p;
        return false;
      }
      out.insert(out.end(), static_cast<size_t>(1 - n), data[p + 1]);
      p += 2;
    } else {
      ++p;
    }
  }
  return true;
}

std::string hex(const uint8_t *data, size_t size) {
  if (size == 0) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    s += digits[data[i] >> 4];
    s += digits[data[i] & 0x0F];
  }
  return s;
}

}  // namespace telvdump
