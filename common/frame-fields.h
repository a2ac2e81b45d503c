// Little-endian 16-bit fields of the module channel's frame headers, written
// by the driver and read by the job module (and the other way round).
#ifndef TELV_COMMON_FRAME_FIELDS_H
#define TELV_COMMON_FRAME_FIELDS_H

#include <cstdint>

namespace telv {

inline void put_le16(unsigned char *p, int value) {
  p[0] = static_cast<unsigned char>(value & 0xff);
  p[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

inline int16_t get_le16(const unsigned char *p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace telv

#endif
