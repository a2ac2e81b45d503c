// Shared helpers of the section builders: one attribute packet at a time.
#ifndef TELV_MODULE_SECTION_BUILDER_H
#define TELV_MODULE_SECTION_BUILDER_H

#include "module/attribute.h"
#include "module/out-chain.h"
#include "module/packet.h"

namespace telv::module {

// Adds one attribute packet of `kind` to `chain`; an attribute whose packet
// cannot be built is left out. Returns whether it was added.
inline bool add_attribute(OutChain &chain, uint16_t kind, const Attribute &attr,
                          const job_params &params) {
  auto packet = attribute_packet(kind, attr, params);
  if (!packet) return false;
  chain.add(std::move(*packet));
  return true;
}

// Adds a packet of `kind` with `payload` (section openers, JOB_ATTR_LIST).
inline bool add_packet(OutChain &chain, uint16_t kind, uint8_t flags, const Bytes &payload,
                       const job_params &params) {
  auto packet = make_packet(kind, flags, payload, params);
  if (!packet) return false;
  chain.add(std::move(*packet));
  return true;
}

}  // namespace telv::module

#endif
