// Job envelope packets.
#include "module/packet.h"

#include <memory>

#include "common/buftool.h"

namespace telv::module {

namespace {

// Builds packets as a 20-byte header followed by a payload; make_packet and data_packet both take
// the header from packet_header. An empty header means its buffer could not be had, and both turn
// that into nullopt. An attribute travels either alone, through attribute_packet, or in a list of
// several, through put_list_attribute, which adds a length so that the next entry can be found.
constexpr uint16_t kMagic = 0xCDCA;
constexpr uint8_t kFormat = 0x10;
constexpr int32_t kModelCsModes = 0x400000;  // model_method bit 22: both CS modes on
constexpr int32_t kModelModeWord = 0x1000;   // model_method bit 12: header mode word 1
constexpr uint32_t kCsDeptId = 0xFFFF0000u;

struct BuftoolDeleter {
  void operator()(buftool *buf) const { buftool_destroy(buf); }
};

}  // namespace

// The device bit outweighs the option: with bit 22 set the mode is active even when cs_job_account
// is 0.
bool cs_job_account_active(const job_params &params) {
  return (params.model_method & kModelCsModes) != 0 || params.cs_job_account == 1;
}

bool cs_secured_active(const job_params &params) {
  return (params.model_method & kModelCsModes) != 0 || params.cs_secured == 1;
}

Bytes packet_header(uint16_t kind, uint8_t flags, uint16_t payload_len, const job_params &params) {
  std::unique_ptr<buftool, BuftoolDeleter> buf(buftool_new(kPacketHeaderSize, 1));
  if (!buf) return {};
  bool cs = cs_job_account_active(params);
  buftool_write_short(buf.get(), kMagic);
  buftool_write_byte(buf.get(), kFormat);
  buftool_write_byte(buf.get(), flags);
  buftool_write_short(buf.get(), kind);
  buftool_write_short(buf.get(), (params.model_method & kModelModeWord) ? 1 : 0);
  buftool_write_short(buf.get(), payload_len);
  // In CS job-account mode the credentials travel as digests in the job
  // attribute list, so the headers carry "no department" instead.
  buftool_write_long(buf.get(), cs ? kCsDeptId : params.dept_id);
  buftool_write_long(buf.get(), cs ? 0 : params.dept_password);
  buftool_write_byte(buf.get(), 0);
  buftool_write_byte(buf.get(), 0);
  // The fields written above add up to 2+1+1+2+2+2+4+4+1+1 = 20 bytes, which must stay equal to
  // kPacketHeaderSize because that many bytes are copied out here.
  const uint8_t *data = buftool_data(buf.get());
  return Bytes(data, data + kPacketHeaderSize);
}

std::optional<Bytes> make_packet(uint16_t kind, uint8_t flags, const Bytes &payload,
                                 const job_params &params) {
  if (payload.size() > 0xFFFF) return std::nullopt;
  Bytes packet = packet_header(kind, flags, static_cast<uint16_t>(payload.size()), params);
  if (packet.size() != kPacketHeaderSize) return std::nullopt;
  put_bytes(packet, payload);
  return packet;
}

std::optional<Bytes> data_packet(const uint8_t *data, size_t len, bool more_data,
                                 const job_params &params) {
  if (len > kMaxPageData) return std::nullopt;
  // The length counts the lead byte added below, so the largest len of 65534 gives 65535, the most
  // the 16-bit field can hold.
  Bytes packet = packet_header(kPageData, more_data ? kFlagMoreData : 0,
                               static_cast<uint16_t>(len + 1), params);
  if (packet.size() != kPacketHeaderSize) return std::nullopt;
  packet.reserve(kPacketHeaderSize + len + 1);
  put_u8(packet, 1);
  if (len > 0) packet.insert(packet.end(), data, data + len);
  return packet;
}

std::optional<Bytes> attribute_packet(uint16_t kind, const Attribute &attr,
                                      const job_params &params) {
  Bytes payload;
  payload.reserve(2 + attr.value.size());
  put_u16(payload, attr.id);
  put_bytes(payload, attr.value);
  return make_packet(kind, 0, payload, params);
}

void put_list_attribute(Bytes &out, const Attribute &attr) {
  put_u16(out, attr.id);
  // The length leaves out the id and itself: a 3-byte value is announced as 3 and takes 7 bytes in
  // the list.
  put_u16(out, static_cast<uint32_t>(attr.value.size()));
  put_bytes(out, attr.value);
}

}  // namespace telv::module
