// An envelope attribute as the section builders compute it: the attribute id
// and the value bytes that follow it in the plain form (and, with a u16 length
// in front, in the list form).
#ifndef TELV_MODULE_ATTRIBUTE_H
#define TELV_MODULE_ATTRIBUTE_H

#include <cstdint>
#include <vector>

namespace telv::module {

struct Attribute {
  uint16_t id = 0;
  std::vector<uint8_t> value;
};

using AttributeList = std::vector<Attribute>;

}  // namespace telv::module

#endif
