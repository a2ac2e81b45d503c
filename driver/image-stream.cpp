// Streamed images: StartDrawImage writes the header, each TransferDrawImage
// sends its rows as one PackBits-compressed band, EndDrawImage closes the
// sequence.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// Shared part of both StartDrawImage forms once the depth is known.
int StartStream(PrinterContext &ctx, int width, int height, int depth, int64_t dest_w,
                int64_t dest_h) {
  std::string &out = telv::CommandBuffer();
  if (depth == 1) telv::AppendMaskColor(out, ctx);
  telv::AppendImageHeader(out, telv::PlaceImage(ctx, dest_w, dest_h), height, width,
                          depth == 1 ? "1000" : "8:10");
  if (!telv::WriteCommand(&ctx, out)) return -1;
  ctx.image_width = width;
  ctx.image_depth = depth;
  ctx.image_height = height;
  ctx.image_rows = 0;
  ctx.image_open = 1;
  return 0;
}

// Frees a kept band buffer that one large image has grown.
void ReleaseIfLarge(std::vector<unsigned char> &buffer) {
  if (buffer.capacity() > 1024 * 1024) std::vector<unsigned char>().swap(buffer);
}

}  // namespace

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
    return StartStream(ctx, src_width, src_height, depth, w, h);
  });
}

int telvStartDrawImage1(int id, int src_width, int src_height, int /*src_pitch*/, int format,
                        int dest_width, int dest_height) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    if (src_width <= 0 || src_height <= 0) return Fail(TELV_ERR_PARAM);
    if (!pdtelv_Set_ROP(&ctx)) return -1;
    int depth = telv::DepthFor10(format, ctx.gs.color_space);
    if (depth == 0) return Fail(TELV_ERR_DEVICE);
    return StartStream(ctx, src_width, src_height, depth, int64_t{dest_width} * 256,
                       int64_t{dest_height} * 256);
  });
}

// Sends the whole rows in data as one band. Source rows start every r bytes
// rounded up to a multiple of 4; gray rows are widened to RGB because the
// device takes streamed images as 24-bit data.
int telvTransferDrawImage(int id, int count, const void *data) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open || !ctx.image_open) return Fail(TELV_ERR_STATE);
    if (count == 0) return 0;
    if (count < 0 || data == nullptr) return Fail(TELV_ERR_PARAM);
    int64_t r = telv::RowBytes(ctx.image_width, ctx.image_depth);
    int64_t stride = (r + 3) / 4 * 4;
    int64_t rows = count / stride;
    int64_t band_size = rows * (ctx.image_depth == 8 ? 3 * r : r);
    // The compressed band must fit the int-sized byte count of one write.
    if (band_size > INT_MAX / 2) return Fail(TELV_ERR_PARAM);
    // The rows count as received once their band has been built.
    int received = static_cast<int>(std::min<int64_t>(INT_MAX, ctx.image_rows + rows));
    const auto *src = static_cast<const unsigned char *>(data);
    // Band and compressed band are kept from call to call: a streamed image
    // arrives in many bands of the same size.
    thread_local std::vector<unsigned char> band;
    thread_local std::vector<unsigned char> packed;
    band.resize(static_cast<size_t>(band_size));
    unsigned char *dest = band.data();
    for (int64_t row = 0; row < rows; ++row) {
      const unsigned char *p = src + row * stride;
      if (ctx.image_depth == 8) {
        for (int64_t i = 0; i < r; ++i, dest += 3) dest[0] = dest[1] = dest[2] = p[i];
      } else {
        std::memcpy(dest, p, static_cast<size_t>(r));
        dest += r;
      }
    }
    if (ctx.image_depth == 24) {
      telv::NeutralizeRgb(ctx, reinterpret_cast<char *>(band.data()), band.size());
    }
    packed.resize(band.size() * 4 / 3 + 2);
    int n = packbitsCompress(packed.data(), band.data(), static_cast<int>(band.size()));
    std::string &out = telv::CommandBuffer();
    out += received < ctx.image_height ? "}Q10;" : "}Q11;";
    telv::AppendParam(out, n);
    out += kRS;
    ctx.image_rows = received;
    bool written = telv::WriteCommand(&ctx, out) && pdWrite(&ctx, packed.data(), n);
    ReleaseIfLarge(band);
    ReleaseIfLarge(packed);
    return written ? 0 : -1;
  });
}

int telvEndDrawImage(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    if (!ctx.page_open || !ctx.image_open) return Fail(TELV_ERR_STATE);
    ctx.image_open = 0;
    return 0;
  });
}

}  // extern "C"
