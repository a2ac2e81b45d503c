// Appending big-endian integers and texts to a byte vector: the value bytes
// of envelope attributes are built with these.
#ifndef TELV_MODULE_BYTES_H
#define TELV_MODULE_BYTES_H

#include <cstdint>
#include <string_view>
#include <vector>

namespace telv::module {

using Bytes = std::vector<uint8_t>;

inline void put_u8(Bytes &out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
}

inline void put_u16(Bytes &out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Stores the low 32 bits, most significant byte first.
inline void put_u32(Bytes &out, uint64_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void put_bytes(Bytes &out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

inline void put_bytes(Bytes &out, const Bytes &bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace telv::module

#endif
