// Streamed images: StartDrawImage announces the image, each TransferDrawImage
// sends its rows as one PackBits-compressed band, EndDrawImage closes the
// sequence.
//
// The device must receive exactly the rows that the header announces, ending
// with the last-band command, or it misreads the rest of the page. So rows
// beyond the announced height are dropped, an image that ends early is
// completed with blank rows, and an image that received no rows writes
// nothing at all.
//
// A 1.0 raw image in the gray colour space is ambiguous: Ghostscript sends
// 8-bit gray rows, and also 1-bit gray rows (from a gray image of one bit per
// component) under the same colour space, pitch and destination size. The two
// differ only in their row stride, so the header waits until the byte counts
// tell which one arrives; the rows seen meanwhile are kept.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/attr.h"
#include "driver/encoder.h"
#include "driver/image.h"
#include "driver/op-helpers.h"

using telv::Fail;
using telv::WithContext;

namespace {

constexpr char kRS = '\x1e';

// Layout of the source rows a host transfers.
enum class Source {
  kMask,   // 1 bit per pixel, painted in the fill colour
  kGray1,  // 1 bit per pixel, 0 black and 1 white
  kGray8,  // 1 byte per pixel
  kRgb,    // 3 bytes per pixel
  kGray,   // kGray1 or kGray8, not known yet
};

// What a streamed image keeps beside the context's own image fields.
struct Stream {
  Source source = Source::kMask;
  telv::ImageCorners corners{};
  bool header_written = false;
  std::vector<unsigned char> held;  // rows of an undecided gray image
};

std::map<int, Stream> &Streams() {
  static std::map<int, Stream> table;
  return table;
}

// Bytes of one source row, without and with its padding to 4 bytes.
int64_t SourceRowBytes(Source s, int width) {
  switch (s) {
    case Source::kMask:
    case Source::kGray1:
      return (int64_t{width} + 7) / 8;
    case Source::kGray8:
    case Source::kGray:
      return width;
    case Source::kRgb:
      return 3 * int64_t{width};
  }
  return width;
}
int64_t SourceStride(Source s, int width) {
  return (SourceRowBytes(s, width) + 3) / 4 * 4;
}

// Writes the header for the decided source.
int WriteHeader(PrinterContext &ctx, Stream &st) {
  std::string &out = telv::CommandBuffer();
  if (st.source == Source::kMask) telv::AppendMaskColor(out, ctx);
  telv::AppendImageHeader(out, st.corners, ctx.image_height, ctx.image_width,
                          st.source == Source::kMask ? "1000" : "8:10");
  if (!telv::WriteCommand(&ctx, out)) return -1;
  st.header_written = true;
  return 0;
}

// Writes rows source rows (every stride bytes of src, or blank rows when src
// is null) as one band: masks as they are, everything else as 24-bit RGB,
// which the device takes for streamed images. The band that reaches the
// announced height is the last one.
int WriteBand(PrinterContext &ctx, const Stream &st, const unsigned char *src, int64_t rows,
              int64_t stride) {
  const int64_t width = ctx.image_width;
  const int64_t r = st.source == Source::kMask ? (width + 7) / 8 : 3 * width;
  // The compressed band must fit the int-sized byte count of one write.
  if (rows * r > INT_MAX / 2) return Fail(TELV_ERR_PARAM);
  // Band and compressed band are kept from call to call: a streamed image
  // arrives in many bands of the same size.
  thread_local std::vector<unsigned char> band;
  thread_local std::vector<unsigned char> packed;
  band.resize(static_cast<size_t>(rows * r));
  unsigned char *dest = band.data();
  for (int64_t row = 0; row < rows; ++row, dest += r) {
    if (src == nullptr) {
      // Blank: no mask pixel set, white for everything else.
      std::memset(dest, st.source == Source::kMask ? 0x00 : 0xff, static_cast<size_t>(r));
      continue;
    }
    const unsigned char *p = src + row * stride;
    switch (st.source) {
      case Source::kMask:
      case Source::kRgb:
        std::memcpy(dest, p, static_cast<size_t>(r));
        break;
      case Source::kGray8:
      case Source::kGray:
        for (int64_t i = 0; i < width; ++i) dest[3 * i] = dest[3 * i + 1] = dest[3 * i + 2] = p[i];
        break;
      case Source::kGray1:
        for (int64_t i = 0; i < width; ++i) {
          unsigned char level = (p[i / 8] >> (7 - i % 8)) & 1 ? 0xff : 0x00;
          dest[3 * i] = dest[3 * i + 1] = dest[3 * i + 2] = level;
        }
        break;
    }
  }
  if (st.source == Source::kRgb && src != nullptr) {
    telv::NeutralizeRgb(ctx, reinterpret_cast<char *>(band.data()), band.size());
  }
  packed.resize(band.size() * 4 / 3 + 2);
  int n = packbitsCompress(packed.data(), band.data(), static_cast<int>(band.size()));
  ctx.image_rows += static_cast<int>(rows);
  std::string &out = telv::CommandBuffer();
  out += ctx.image_rows < ctx.image_height ? "}Q10;" : "}Q11;";
  telv::AppendParam(out, n);
  out += kRS;
  bool written = telv::WriteCommand(&ctx, out) && pdWrite(&ctx, packed.data(), n);
  if (band.capacity() > 1024 * 1024) std::vector<unsigned char>().swap(band);
  if (packed.capacity() > 1024 * 1024) std::vector<unsigned char>().swap(packed);
  return written ? 0 : -1;
}

// Sends the whole rows of count bytes at data, at most up to the announced
// height; rows past it are dropped.
int SendRows(PrinterContext &ctx, Stream &st, const unsigned char *data, int64_t count) {
  if (!st.header_written && WriteHeader(ctx, st) != 0) return -1;
  int64_t stride = SourceStride(st.source, ctx.image_width);
  int64_t rows = std::min<int64_t>(count / stride, ctx.image_height - ctx.image_rows);
  if (rows <= 0) return 0;
  return WriteBand(ctx, st, data, rows, stride);
}

// Settles an undecided gray image from the byte counts, when they tell. A
// call is whole rows of the true stride; and the host stops transferring once
// the announced rows have arrived, so bytes that keep coming after a 1-bit
// image would be complete mean 8-bit rows. At the end, fewer bytes than an
// 8-bit image needs mean 1-bit rows.
void Decide(const PrinterContext &ctx, Stream &st, int64_t count, bool at_end) {
  if (st.source != Source::kGray) return;
  const int64_t s1 = SourceStride(Source::kGray1, ctx.image_width);
  const int64_t s8 = SourceStride(Source::kGray8, ctx.image_width);
  const auto held = static_cast<int64_t>(st.held.size());
  if (at_end) {
    st.source = held < ctx.image_height * s8 ? Source::kGray1 : Source::kGray8;
  } else if (count % s8 != 0) {
    st.source = Source::kGray1;
  } else if (count % s1 != 0 || held >= ctx.image_height * s1) {
    st.source = Source::kGray8;
  }
}

// Shared part of both StartDrawImage forms once the source is known: writes
// the header, except for an undecided gray image.
int StartStream(PrinterContext &ctx, int width, int height, Source source, int64_t dest_w,
                int64_t dest_h) {
  Stream &st = Streams()[ctx.id];
  st = Stream{};
  st.source = source;
  st.corners = telv::PlaceImage(ctx, dest_w, dest_h);
  ctx.image_width = width;
  ctx.image_depth = source == Source::kMask ? 1 : source == Source::kRgb ? 24 : 8;
  ctx.image_height = height;
  ctx.image_rows = 0;
  if (source != Source::kGray && WriteHeader(ctx, st) != 0) return -1;
  ctx.image_open = 1;
  return 0;
}

}  // namespace

void telv::ForgetStream(int id) {
  Streams().erase(id);
}

extern "C" {

int telvStartDrawImage(int id, int src_width, int src_height, int depth, int /*format*/,
                       OpvpRectangle dest) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    if (src_width <= 0 || src_height <= 0) return Fail(TELV_ERR_PARAM);
    if (!pdtelv_Set_ROP(&ctx)) return -1;
    if (!telv::DepthSupported(depth)) return Fail(TELV_ERR_DEVICE);
    int64_t w = std::abs(int64_t{dest.p1.x} - dest.p0.x);
    int64_t h = std::abs(int64_t{dest.p1.y} - dest.p0.y);
    Source source = depth == 1 ? Source::kMask : depth == 8 ? Source::kGray8 : Source::kRgb;
    return StartStream(ctx, src_width, src_height, source, w, h);
  });
}

// A raw image in the gray colour space may carry 1-bit or 8-bit rows (see
// the top of this file). Up to 4 pixels wide both have a stride of 4 bytes
// and cannot be told apart: such an image is refused, and the host draws it
// by its other means.
int telvStartDrawImage1(int id, int src_width, int src_height, int /*src_pitch*/, int format,
                        int dest_width, int dest_height) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    if (src_width <= 0 || src_height <= 0) return Fail(TELV_ERR_PARAM);
    if (!pdtelv_Set_ROP(&ctx)) return -1;
    int depth = telv::DepthFor10(format, ctx.gs.color_space);
    if (depth == 0) return Fail(TELV_ERR_DEVICE);
    Source source = depth == 1 ? Source::kMask : depth == 8 ? Source::kGray : Source::kRgb;
    if (source == Source::kGray &&
        SourceStride(Source::kGray1, src_width) == SourceStride(Source::kGray8, src_width)) {
      return Fail(TELV_ERR_DEVICE);
    }
    return StartStream(ctx, src_width, src_height, source, int64_t{dest_width} * 256,
                       int64_t{dest_height} * 256);
  });
}

// Sends the whole rows in data. Source rows start every row size rounded up
// to a multiple of 4 bytes; a remainder shorter than a row is ignored.
int telvTransferDrawImage(int id, int count, const void *data) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open || !ctx.image_open) return Fail(TELV_ERR_STATE);
    if (count == 0) return 0;
    if (count < 0 || data == nullptr) return Fail(TELV_ERR_PARAM);
    Stream &st = Streams()[ctx.id];
    const auto *bytes = static_cast<const unsigned char *>(data);
    Decide(ctx, st, count, false);
    if (st.source == Source::kGray) {
      st.held.insert(st.held.end(), bytes, bytes + count);
      return 0;
    }
    if (!st.held.empty()) {
      std::vector<unsigned char> held;
      held.swap(st.held);
      if (SendRows(ctx, st, held.data(), static_cast<int64_t>(held.size())) != 0) return -1;
    }
    return SendRows(ctx, st, bytes, count);
  });
}

// Ends the image: settles and sends held rows, and completes an image that
// received fewer rows than announced with blank rows. An image that never
// received a row leaves no trace in the output.
int telvEndDrawImage(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    if (!ctx.page_open || !ctx.image_open) return Fail(TELV_ERR_STATE);
    ctx.image_open = 0;
    auto node = Streams().extract(ctx.id);
    if (node.empty()) return 0;
    Stream &st = node.mapped();
    if (st.source == Source::kGray) {
      if (st.held.empty()) return 0;
      Decide(ctx, st, 0, true);
      if (SendRows(ctx, st, st.held.data(), static_cast<int64_t>(st.held.size())) != 0) return -1;
    }
    if (!st.header_written || ctx.image_rows >= ctx.image_height) return 0;
    return WriteBand(ctx, st, nullptr, ctx.image_height - ctx.image_rows, 0);
  });
}

}  // extern "C"
