// TELV writer, parameter encoding and the fixed command groups.
#include "driver/encoder.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "driver/attr.h"

extern "C" {

const int pageFormat[TELV_PAGE_CODES][2] = {
    {80, 81}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {24, 25}, {26, 27}, {28, 29}, {30, 31},
    {32, 33}, {34, 35}, {40, 41}, {50, 51}, {54, 55}, {22, 23}, {20, 21}, {58, 59}, {42, 43},
    {44, 45}, {46, 47}, {52, 53}, {60, 61}, {48, 49}, {62, 63}, {64, 65},
};

const double marginSize[TELV_PAGE_CODES] = {
    5.0,  5.0, 5.0, 5.0,  5.0,  5.0,  5.0,  5.0,  5.0,  5.0, 5.0,  5.0,  10.0,
    10.0, 5.0, 5.0, 10.0, 10.0, 10.0, 12.6, 10.0, 10.0, 5.0, 10.0, 10.0,
};

int pdWrite(PrinterContext *ctx, const void *bytes, int len) {
  if (ctx == nullptr || ctx->client == nullptr || len < 0 ||
      qxpkSendData(ctx->client, bytes, len) != 0) {
    SetErrorCode(TELV_ERR_STATE);
    return 0;
  }
  return 1;
}

int pdWriteStr(PrinterContext *ctx, const char *text) {
  return pdWrite(ctx, text, static_cast<int>(std::strlen(text)));
}

void pdConvParam(char *buf, int value) {
  std::string s;
  telv::AppendParam(s, value);
  std::memcpy(buf, s.c_str(), s.size() + 1);
}

void pdConvParamAdd(char *buf, int value) {
  pdConvParam(buf + std::strlen(buf), value);
}

int pdtelv_PrtInit(PrinterContext *ctx) {
  return telv::WriteCommand(ctx, "\x1b%@");
}

// Device set-up for a form, written in one piece: resolution, colour mode,
// toner saving, media type, page format, duplex, binding, then the vector
// commands for orientation, resolution, colour depth and the printable-area
// origin (the negative margin).
int pdtelv_PrtStart(PrinterContext *ctx, const FormParam *f) {
  if (f->page_size < 0 || f->page_size >= TELV_PAGE_CODES || f->orientation < 0 ||
      f->orientation > 1) {
    SetErrorCode(TELV_ERR_PARAM);
    return 0;
  }
  std::string out;
  // One escape sequence from its pieces (appended one by one: GCC 12 warns
  // falsely about "literal" + std::string chains here).
  auto esc = [&out](std::initializer_list<std::string_view> parts) {
    out += '\x1b';
    for (std::string_view p : parts) out += p;
  };
  esc({"P41;", std::to_string(f->resolution), ";1J"});
  esc({"\\"});
  esc({"[", std::to_string(f->color_mode), "\"p"});
  if (f->toner_save != -1) esc({"[0;", std::to_string(f->toner_save), ";0'v"});
  esc({"<"});
  if (f->media_type != -1) esc({"[", std::to_string(f->media_type), "'t"});
  esc({"[", std::to_string(pageFormat[f->page_size][f->orientation]), "p"});
  esc({f->duplex == 1 ? "[2;0#x" : "[0#x"});
  if (f->bind_edge != -1) {
    int shift =
        double2int(std::trunc(static_cast<double>(f->resolution) * f->bind_edge_shift / 25.4));
    esc({"[", std::to_string(f->bind_edge), ";", std::to_string(shift), "#w"});
  }
  esc({"[0&}"});
  out += f->orientation == 1 ? " @1\x1e" : " @0\x1e";
  out += "#\x1e";
  out += "!0";
  telv::AppendParam(out, f->resolution);
  telv::AppendParam(out, 1);
  out += '\x1e';
  out += "!1";
  telv::AppendParam(out, f->color_mode == 0 ? 3 : 1);
  out += '\x1e';
  out += "$\x1e";
  int margin = double2int(static_cast<double>(f->resolution) * marginSize[f->page_size] / 25.4);
  out += "}\"";
  telv::AppendParam(out, -margin);
  telv::AppendParam(out, -margin);
  out += '\x1e';
  return telv::WriteCommand(ctx, out);
}

int pdtelv_PrtEnd(PrinterContext *ctx) {
  return telv::WriteCommand(ctx, "%\x1e}p\x1e\x1bP0J\x1b\\");
}

int pdtelv_Out_FF(PrinterContext *ctx) {
  return telv::WriteCommand(ctx, "\x0c");
}

}  // extern "C"

namespace telv {

namespace {
// Largest command buffer kept between commands.
constexpr size_t kKeptCommandBuffer = 256 * 1024;
}  // namespace

// The value's magnitude m is written as 6-bit groups of m / 16 (0x40 + group,
// most significant first, no leading zero groups) and a last byte
// 0x20 + 0x10 * (value >= 0) + m % 16. This runs for every number of every
// command.
size_t EncodeParam(char *dest, int value) {
  uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // The length is known first, so the bytes go straight to dest: the
  // leading 6-bit groups (most significant first), then the last byte with
  // the sign and the low 4 bits.
  uint32_t rest = m >> 4;
  size_t n = 1;
  for (uint32_t t = rest; t != 0; t >>= 6) ++n;
  char *p = dest + n;
  *--p = static_cast<char>(0x20 + (value >= 0 ? 0x10 : 0) + (m & 15));
  for (; rest != 0; rest >>= 6) *--p = static_cast<char>(0x40 + (rest & 63));
  return n;
}

void AppendParam(std::string &out, int value) {
  char bytes[kMaxParamBytes];
  out.append(bytes, EncodeParam(bytes, value));
}

std::string &CommandBuffer() {
  thread_local std::string buffer;
  // A buffer grown by one large image is not kept for the rest of the job.
  if (buffer.capacity() > kKeptCommandBuffer) std::string().swap(buffer);
  buffer.clear();
  return buffer;
}

int WriteCommand(PrinterContext *ctx, std::string_view bytes) {
  return pdWrite(ctx, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace telv
