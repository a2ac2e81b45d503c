// Job envelope packets: the 20-byte big-endian header and the packet kinds
// that the section builders, the data path and the footer produce.
#ifndef TELV_MODULE_PACKET_H
#define TELV_MODULE_PACKET_H

#include <cstdint>
#include <optional>
#include <vector>

#include "module/attribute.h"
#include "module/bytes.h"
#include "module/job-params.h"

namespace telv::module {

enum PacketKind : uint16_t {
  kJobStart = 0x11,
  kJobAttr = 0x12,
  kJobEnd = 0x13,
  kDocStart = 0x14,
  kDocAttr = 0x15,
  kDocEnd = 0x16,
  kPageStart = 0x17,
  kPageAttr = 0x18,
  kPageEnd = 0x19,
  kPageData = 0x1A,
  kDeviceSetting = 0x1D,
  kJobAttrList = 0x6B,
};

constexpr int kPacketHeaderSize = 20;
constexpr uint8_t kFlagMoreData = 0x02;
constexpr uint8_t kFlagCsAccount = 0x10;
// Most page data bytes one PAGE_DATA packet carries (its payload adds a lead byte).
constexpr int kMaxPageData = 65534;

// CS job-account and CS secured modes, either forced by the device (bit 22
// of model_method) or chosen in the options.
bool cs_job_account_active(const job_params &params);
bool cs_secured_active(const job_params &params);

// The 20 header bytes of a packet; the accounting numbers and the mode word
// come from `params` as they stand now.
Bytes packet_header(uint16_t kind, uint8_t flags, uint16_t payload_len, const job_params &params);

// A whole packet: header and payload. Nothing when the payload does not fit
// the 16-bit length field.
std::optional<Bytes> make_packet(uint16_t kind, uint8_t flags, const Bytes &payload,
                                 const job_params &params);

// A PAGE_DATA packet with `len` page data bytes; nothing when len exceeds
// kMaxPageData.
std::optional<Bytes> data_packet(const uint8_t *data, size_t len, bool more_data,
                                 const job_params &params);

// An attribute packet (JOB_ATTR, DOC_ATTR or PAGE_ATTR) with the plain form
// of `attr`: u16 id, then the value.
std::optional<Bytes> attribute_packet(uint16_t kind, const Attribute &attr,
                                      const job_params &params);

// The list form of `attr`: u16 id, u16 value length, the value.
void put_list_attribute(Bytes &out, const Attribute &attr);

}  // namespace telv::module

#endif
