// Test helper: splits job envelope bytes into packets and reads attribute
// values back.
#ifndef TELV_TESTS_MODULE_ENVELOPE_READER_H
#define TELV_TESTS_MODULE_ENVELOPE_READER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace envelope_test {

using Bytes = std::vector<uint8_t>;

struct Packet {
  uint8_t flags = 0;
  uint16_t kind = 0;
  uint16_t mode = 0;
  uint32_t dept_id = 0;
  uint32_t dept_password = 0;
  Bytes header;
  Bytes payload;
  // Plain-form attribute id of JOB_ATTR/DOC_ATTR/PAGE_ATTR packets.
  uint16_t attr_id() const { return payload.size() >= 2 ? (payload[0] << 8) | payload[1] : 0; }
  Bytes attr_value() const {
    return payload.size() >= 2 ? Bytes(payload.begin() + 2, payload.end()) : Bytes{};
  }
};

inline uint16_t be16(const uint8_t *p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t be32(const uint8_t *p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Splits `bytes` into packets; nothing when the bytes are not a sequence of
// well-formed packets.
inline std::optional<std::vector<Packet>> split_packets(const Bytes &bytes) {
  std::vector<Packet> packets;
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 20) return std::nullopt;
    const uint8_t *h = bytes.data() + pos;
    if (be16(h) != 0xCDCA || h[2] != 0x10 || h[18] != 0 || h[19] != 0) return std::nullopt;
    Packet p;
    p.flags = h[3];
    p.kind = be16(h + 4);
    p.mode = be16(h + 6);
    uint16_t len = be16(h + 8);
    p.dept_id = be32(h + 10);
    p.dept_password = be32(h + 14);
    if (bytes.size() - pos - 20 < len) return std::nullopt;
    p.header.assign(h, h + 20);
    p.payload.assign(h + 20, h + 20 + len);
    packets.push_back(std::move(p));
    pos += 20 + len;
  }
  return packets;
}

inline std::vector<uint16_t> kinds(const std::vector<Packet> &packets) {
  std::vector<uint16_t> out;
  for (const auto &p : packets) out.push_back(p.kind);
  return out;
}

// The value of the first attribute packet of `kind` with `id`.
inline std::optional<Bytes> find_attr(const std::vector<Packet> &packets, uint16_t kind,
                                      uint16_t id) {
  for (const auto &p : packets) {
    if (p.kind == kind && p.attr_id() == id) return p.attr_value();
  }
  return std::nullopt;
}

// The page data carried by the PAGE_DATA packets, joined.
inline Bytes page_data(const std::vector<Packet> &packets) {
  Bytes data;
  for (const auto &p : packets) {
    if (p.kind == 0x1A && !p.payload.empty())
      data.insert(data.end(), p.payload.begin() + 1, p.payload.end());
  }
  return data;
}

}  // namespace envelope_test

#endif
