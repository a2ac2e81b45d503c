/*
 * Internal: attribute value decoding shared by the envelope decoder.
 */
#ifndef TELV_TOOLS_TELVDUMP_ENVELOPE_PRIVATE_H
#define TELV_TOOLS_TELVDUMP_ENVELOPE_PRIVATE_H

#include <string>
#include <utility>
#include <vector>

#include "tools/telvdump/telvdump.h"

namespace telvdump {

// Id of the device information block.
constexpr unsigned kDeviceInfoId = 2478;

// Result of looking at one attribute value.
struct AttrDecode {
  std::string text;  // decoded form for the listing, may be empty
  std::vector<std::pair<std::string, std::string>> items;  // device information items
  bool ok = true;
  size_t bad = 0;  // offset inside the value of the fault
  std::string why;
};

// Decodes the value of attribute `id` when its layout is known; values of
// other ids are accepted as they are. A value that does not match its
// layout gives ok = false.
AttrDecode decode_attr_value(unsigned id, const uint8_t *value, size_t size);

// Text for a listing: printable ASCII as it is, other bytes as \xNN.
std::string printable(const uint8_t *data, size_t size);

// Big-endian readers.
inline unsigned be16(const uint8_t *p) {
  return (unsigned{p[0]} << 8) | p[1];
}
inline uint32_t be32(const uint8_t *p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace telvdump

#endif
