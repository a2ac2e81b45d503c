/*
 * Hand-made byte fixtures for the telvdump tests, built from the command
 * and packet layouts (never by the driver's encoder or the module).
 */
#ifndef TELV_TESTS_TOOLS_TELV_FIXTURE_H
#define TELV_TESTS_TOOLS_TELV_FIXTURE_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixture {

inline const std::string kRs = "\x1e";
inline const std::string kEsc = "\x1b";

// Encoded parameter: 6-bit groups of |v| / 16 (0x40 + group), then
// 0x20 + 0x10 * (v >= 0) + |v| % 16.
inline std::string param(int64_t v) {
  const uint64_t m = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
  std::string groups;
  for (uint64_t high = m / 16; high; high >>= 6)
    groups.insert(groups.begin(), static_cast<char>(0x40 + (high & 0x3F)));
  return groups + static_cast<char>(0x20 + (v >= 0 ? 0x10 : 0) + m % 16);
}

// A vector command: name, encoded parameters, RS.
inline std::string cmd(const std::string &name, std::initializer_list<int64_t> params = {}) {
  std::string s = name;
  for (int64_t p : params) s += param(p);
  return s + kRs;
}

inline std::string hexbytes(const std::string &hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

inline const std::string kInit = "\x1b%@";
inline const std::string kJobEnd = "%\x1e}p\x1e\x1bP0J\x1b\\";

// A device set-up in the order the printer expects. -1 leaves an optional
// row out.
struct Form {
  int resolution = 600;
  int color = 1;
  int toner_save = -1;
  int media_type = -1;
  int page_format = 14;  // A4 portrait
  int landscape = 0;
  int duplex = 0;
  int bind_edge = -1;
  int shift = 0;
  int margin = 118;
};

inline std::string setup(const Form &f) {
  std::string s = kEsc + "P41;" + std::to_string(f.resolution) + ";1J" + kEsc + "\\";
  s += kEsc + "[" + std::to_string(f.color) + "\"p";
  if (f.toner_save >= 0) s += kEsc + "[0;" + std::to_string(f.toner_save) + ";0'v";
  s += kEsc + "<";
  if (f.media_type >= 0) s += kEsc + "[" + std::to_string(f.media_type) + "'t";
  s += kEsc + "[" + std::to_string(f.page_format) + "p";
  s += f.duplex ? kEsc + "[2;0#x" : kEsc + "[0#x";
  if (f.bind_edge >= 0)
    s += kEsc + "[" + std::to_string(f.bind_edge) + ";" + std::to_string(f.shift) + "#w";
  s += kEsc + "[0&}";
  s += f.landscape ? " @1" + kRs : " @0" + kRs;
  s += "#" + kRs;
  s += cmd("!0", {f.resolution, 1});
  s += cmd("!1", {f.color == 0 ? 3 : 1});
  s += "$" + kRs;
  s += cmd("}\"", {-f.margin, -f.margin});
  return s;
}

/* ---- envelope ---- */

inline void put16(std::string &s, unsigned v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}
inline void put32(std::string &s, uint32_t v) {
  put16(s, v >> 16);
  put16(s, v & 0xFFFF);
}

// Header fields shared by the packets of one envelope.
struct Header {
  uint32_t dept = 0xFFFF0000;
  uint32_t password = 0;
  unsigned mode = 0;
};

inline std::string packet(unsigned kind, const std::string &payload, unsigned flags = 0,
                          const Header &h = Header()) {
  std::string s;
  put16(s, 0xCDCA);
  s += '\x10';
  s += static_cast<char>(flags);
  put16(s, kind);
  put16(s, h.mode);
  put16(s, static_cast<unsigned>(payload.size()));
  put32(s, h.dept);
  put32(s, h.password);
  s += std::string(2, '\0');
  return s + payload;
}

// Plain-form attribute: u16 id then the value.
inline std::string attr(unsigned id, const std::string &value) {
  std::string s;
  put16(s, id);
  return s + value;
}

// Text value: u16 charset code, u8 length, bytes.
inline std::string text(unsigned code, const std::string &t) {
  std::string s;
  put16(s, code);
  s += static_cast<char>(t.size());
  return s + t;
}

inline std::string u8(unsigned v) {
  return std::string(1, static_cast<char>(v));
}
inline std::string u16(unsigned v) {
  std::string s;
  put16(s, v);
  return s;
}
inline std::string u32(uint32_t v) {
  std::string s;
  put32(s, v);
  return s;
}

// The device information block (id 2478) with the given items.
inline std::string devinfo(const std::vector<std::pair<std::string, std::string>> &items) {
  std::string v = u16(static_cast<unsigned>(items.size()));
  for (const auto &[name, value] : items) {
    v += u16(static_cast<unsigned>(name.size())) + name;
    v += u16(static_cast<unsigned>(value.size())) + value;
  }
  return attr(2478, v);
}

inline std::vector<std::pair<std::string, std::string>> ten_items() {
  return {{"Version", "1.0.5.0"},
          {"OS_Name", "debian"},
          {"OS_Version", "12"},
          {"OS_ArchitectureType", "x86_64"},
          {"OS_Language", "C.UTF-8"},
          {"Generator_Name", "Morvek TELV4 Printer Driver"},
          {"Generator_Version", "6.40"},
          {"Generator_ArchitectureType", "x86_64"},
          {"Generator_Language", "unknown"},
          {"Device_Name", "XY-100"}};
}

// A simple-form envelope around `telv`, cut into data packets of at most
// `chunk` bytes; with_devinfo adds the device information block.
inline std::string envelope(const std::string &telv, size_t chunk = 4096, bool with_devinfo = false,
                            const Header &h = Header()) {
  std::string s;
  s += packet(0x11, u32(0) + u8(1) + u32(0) + u32(0), 0, h);
  s += packet(0x12, attr(13, u8(4)), 0, h);
  s += packet(0x12, attr(4, text(3, "report.pdf")), 0, h);
  s += packet(0x14, u32(0), 0, h);
  s += packet(0x15, attr(2007, u16(1)), 0, h);
  s += packet(0x17, u32(0), 0, h);
  s += packet(0x18, attr(46, u8(39) + u8(0) + u8(0)), 0, h);
  s += packet(0x18, attr(2029, u8(20) + u8(0xFE) + u16(2) + u32(0) + u32(0) + u8(3)), 0, h);
  size_t pos = 0;
  while (telv.size() - pos > chunk) {
    s += packet(0x1A, u8(1) + telv.substr(pos, chunk), 0x02, h);
    pos += chunk;
  }
  s += packet(0x1A, u8(1) + telv.substr(pos), 0, h);
  s += packet(0x19, "", 0, h);
  s += packet(0x16, "", 0, h);
  if (with_devinfo) s += packet(0x12, devinfo(ten_items()), 0, h);
  s += packet(0x13, u8(0), 0, h);
  return s;
}

inline std::vector<uint8_t> bytes(const std::string &s) {
  return {s.begin(), s.end()};
}

}  // namespace fixture

#endif
