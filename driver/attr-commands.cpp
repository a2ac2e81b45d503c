// TELV attribute commands: the block of transparency, fill mode, line and
// colour settings that precedes every paint operation.
#include <string>

#include "driver/attr.h"
#include "driver/encoder.h"

namespace {

constexpr char kRS = '\x1e';

// Writes a command that is one name and one selector character.
int WriteSelector(PrinterContext *ctx, const char (&name)[3], char selector) {
  // Names are two bytes ("}H", "E1"); the command is built on the stack,
  // since the raster operation goes out before every glyph.
  char out[4] = {name[0], name[1], selector, kRS};
  return telv::WriteCommand(ctx, std::string_view(out, sizeof out));
}

}  // namespace

namespace telv {

void AppendColor(std::string &out, const PrinterContext *ctx, const Brush &brush) {
  if (ctx->page_form.color_mode != 0) {
    AppendParam(out, pdConvColorValue(brush.color[2]));
    AppendParam(out, pdConvColorValue(brush.color[1]));
    AppendParam(out, pdConvColorValue(brush.color[0]));
  } else {
    AppendParam(out, pdConvGrayValue(brush.color[2], brush.color[1], brush.color[0]));
  }
}

}  // namespace telv

extern "C" {

const int available_colorSpace[3] = {OPVP_CS_STANDARDRGB, OPVP_CS_BW, OPVP_CS_DEVICEGRAY};
const int available_ROP[2] = {OPVP_ROP_SRCCOPY, OPVP_ROP_PATCOPY_MASKED};

// Transparency: OPVP 1.0 hosts ask for it through the paint mode, OPVP 0.2
// hosts through the raster operation 0xB8.
int pdtelv_Set_ROP(PrinterContext *ctx) {
  bool transparent = ctx->api_version == 1 ? ctx->gs.paint_mode == OPVP_PAINT_TRANSPARENT
                                           : ctx->gs.rop == OPVP_ROP_PATCOPY_MASKED;
  return WriteSelector(ctx, "}H", transparent ? '1' : '0');
}

int pdtelv_Set_FillMode(PrinterContext *ctx, int mode) {
  if (mode != 0 && mode != 1) {
    SetErrorCode(TELV_ERR_PARAM);
    return 0;
  }
  return WriteSelector(ctx, "}I", mode == 0 ? '0' : '1');
}

int pdtelv_Set_LineWidth(PrinterContext *ctx) {
  int w = fix2int(ctx->gs.line_width);
  std::string out = "F1";
  telv::AppendParam(out, w <= 0 ? 1 : w);
  out += kRS;
  return telv::WriteCommand(ctx, out);
}

// Dashes are sent in whole device units, without scaling by the CTM.
int pdtelv_Set_LineStyle(PrinterContext *ctx) {
  const GraphicsState &gs = ctx->gs;
  if (gs.line_style == OPVP_LINE_SOLID) return WriteSelector(ctx, "E1", '0');
  if (gs.line_style != OPVP_LINE_DASH) {
    SetErrorCode(TELV_ERR_PARAM);
    return 0;
  }
  std::string out = "}d,1";
  telv::AppendParam(out, fix2int(gs.dash_offset));
  for (int i = 0; i < gs.dash_count && i < TELV_DASH_MAX; ++i) {
    telv::AppendParam(out, fix2int(gs.dash[i]));
  }
  out += kRS;
  out += "E1,";
  out += kRS;
  return telv::WriteCommand(ctx, out);
}

int pdtelv_Set_LineCap(PrinterContext *ctx) {
  static const char kCap[] = {'0', '1', '2'};
  int cap = ctx->gs.line_cap;
  if (cap < 0 || cap > 2) {
    SetErrorCode(TELV_ERR_PARAM);
    return 0;
  }
  return WriteSelector(ctx, "}E", kCap[cap]);
}

int pdtelv_Set_LineJoin(PrinterContext *ctx) {
  // The device numbers joins differently: miter 2, round 1, bevel 3.
  static const char kJoin[] = {'2', '1', '3'};
  int join = ctx->gs.line_join;
  if (join < 0 || join > 2) {
    SetErrorCode(TELV_ERR_PARAM);
    return 0;
  }
  return WriteSelector(ctx, "}F", kJoin[join]);
}

// The device takes the reciprocal of the miter limit scaled to 32766.
int pdtelv_Set_MiterLimit(PrinterContext *ctx) {
  int m = fix2int(ctx->gs.miter_limit) == 0
              ? 32766
              : double2int(32766.0 / static_cast<double>(fix2float(ctx->gs.miter_limit)));
  std::string out = "}M";
  telv::AppendParam(out, m);
  out += kRS;
  return telv::WriteCommand(ctx, out);
}

// The device registers only 32 x 32 patterns. The pattern rows sent are the
// (pitch / 8) x height bytes that the brush copy holds.
int pdRegisterBrush(PrinterContext *ctx, const Brush *brush, int number) {
  const OpvpBrushData *p = brush->pattern;
  if (p == nullptr || p->width != 32 || p->height != 32 || p->pitch < 0) {
    SetErrorCode(TELV_ERR_DEVICE);
    return 0;
  }
  std::string out = "}O1";
  telv::AppendParam(out, number);
  out += kRS;
  out.append(reinterpret_cast<const char *>(p->data), static_cast<size_t>(p->pitch / 8) * 32);
  return telv::WriteCommand(ctx, out);
}

int pdtelv_Set_StrokeColor(PrinterContext *ctx) {
  const Brush &b = ctx->gs.stroke_brush;
  if (b.pattern != nullptr) {
    if (!pdRegisterBrush(ctx, &b, -10)) return 0;
    if (!telv::WriteCommand(ctx, "}G3*\x1e")) return 0;
  } else if (!telv::WriteCommand(ctx, "}G0\x1e")) {
    return 0;
  }
  std::string out = "G";
  telv::AppendColor(out, ctx, b);
  out += kRS;
  return telv::WriteCommand(ctx, out);
}

int pdtelv_Set_FillColor(PrinterContext *ctx) {
  const Brush &b = ctx->gs.fill_brush;
  if (b.pattern != nullptr) {
    if (!pdRegisterBrush(ctx, &b, -11)) return 0;
    if (!telv::WriteCommand(ctx, "I+\x1e")) return 0;
  } else if (!telv::WriteCommand(ctx, "I1\x1e")) {
    return 0;
  }
  std::string out = "J";
  telv::AppendColor(out, ctx, b);
  out += kRS;
  return telv::WriteCommand(ctx, out);
}

int pdtelv_Set_AllAttr(PrinterContext *ctx) {
  return pdtelv_Set_ROP(ctx) && pdtelv_Set_FillMode(ctx, ctx->gs.fill_mode) &&
         pdtelv_Set_LineWidth(ctx) && pdtelv_Set_LineStyle(ctx) && pdtelv_Set_LineCap(ctx) &&
         pdtelv_Set_LineJoin(ctx) && pdtelv_Set_MiterLimit(ctx) && pdtelv_Set_StrokeColor(ctx) &&
         pdtelv_Set_FillColor(ctx);
}

int pdtelv_Set_PaintMode(PrinterContext *) {
  SetErrorCode(TELV_ERR_DEVICE);
  return 1;
}

}  // extern "C"
