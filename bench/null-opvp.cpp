// Null OPVP library: the floor of any OPVP driver.
//
// Ghostscript's opvp device loads it like a real driver. Every operation
// succeeds and nothing is written to the output descriptor; what remains is
// the host's own cost of interpreting the document and calling the driver.
// Where the host reads an out-argument (colour space queries, getters), the
// library hands back the value last set or a sane default, so the host takes
// the same path as with a real driver. The table fills exactly the slots that
// libmorvektelvr fills, so both libraries receive the same calls.
#include <cstring>

#include "driver/morvektelvr.h"

namespace {

// The one printer context that the host opens at a time (the probe closes its
// context before the real open).
constexpr int kContextId = 1;

// The state that getters report back.
struct NullState {
  OpvpCtm ctm{1, 0, 0, 1, 0, 0};
  int color_space = OPVP_CS_STANDARDRGB;
  int fill_mode = OPVP_RULE_WINDING;
  OpvpFix line_width = 256;
  OpvpFix dash_offset = 0;
  int line_style = OPVP_LINE_SOLID;
  int line_cap = OPVP_CAP_BUTT;
  int line_join = OPVP_JOIN_MITER;
  OpvpFix miter_limit = 10 * 256;
  int paint_mode = OPVP_PAINT_TRANSPARENT;
};

NullState g_state;

// Colour spaces offered, best first (the same set a colour driver offers).
constexpr int kColorSpaces[] = {OPVP_CS_STANDARDRGB, OPVP_CS_DEVICEGRAY, OPVP_CS_BW};
constexpr int kColorSpaceCount = sizeof kColorSpaces / sizeof kColorSpaces[0];

// Stores value in *out when out is not null; always succeeds.
template <typename T>
int Put(T *out, const T &value) {
  if (out != nullptr) *out = value;
  return 0;
}

int Ok(int) {
  return 0;
}
int Ok2(int, int) {
  return 0;
}
int OkText(int, const char *) {
  return 0;
}
int OkBrush(int, const OpvpBrush *) {
  return 0;
}

int ResetCTM(int) {
  g_state.ctm = OpvpCtm{1, 0, 0, 1, 0, 0};
  return 0;
}
int SetCTM(int, const OpvpCtm *ctm) {
  if (ctm != nullptr) g_state.ctm = *ctm;
  return 0;
}
int GetCTM(int, OpvpCtm *ctm) {
  return Put(ctm, g_state.ctm);
}
int InitGS(int) {
  g_state = NullState{};
  return 0;
}

// Reports the colour spaces in *spaces when there is room; *count always
// receives the number available.
int QueryColorSpace(int, int *count, int *spaces) {
  if (count == nullptr) return 0;
  if (spaces != nullptr && *count >= kColorSpaceCount)
    std::memcpy(spaces, kColorSpaces, sizeof kColorSpaces);
  *count = kColorSpaceCount;
  return 0;
}
int SetColorSpace(int, int space) {
  g_state.color_space = space;
  return 0;
}
int GetColorSpace(int, int *space) {
  return Put(space, g_state.color_space);
}
int SetFillMode(int, int mode) {
  g_state.fill_mode = mode;
  return 0;
}
int GetFillMode(int, int *mode) {
  return Put(mode, g_state.fill_mode);
}
int SetLineWidth(int, OpvpFix width) {
  g_state.line_width = width;
  return 0;
}
int GetLineWidth(int, OpvpFix *width) {
  return Put(width, g_state.line_width);
}
int SetLineDash(int, int, const OpvpFix *) {
  return 0;
}
// The dash pattern is not kept: report an empty (solid) pattern.
int GetLineDash(int, int *count, OpvpFix *) {
  return Put(count, 0);
}
int SetLineDashOffset(int, OpvpFix offset) {
  g_state.dash_offset = offset;
  return 0;
}
int GetLineDashOffset(int, OpvpFix *offset) {
  return Put(offset, g_state.dash_offset);
}
int SetLineStyle(int, int style) {
  g_state.line_style = style;
  return 0;
}
int GetLineStyle(int, int *style) {
  return Put(style, g_state.line_style);
}
int SetLineCap(int, int cap) {
  g_state.line_cap = cap;
  return 0;
}
int GetLineCap(int, int *cap) {
  return Put(cap, g_state.line_cap);
}
int SetLineJoin(int, int join) {
  g_state.line_join = join;
  return 0;
}
int GetLineJoin(int, int *join) {
  return Put(join, g_state.line_join);
}
int SetMiterLimit(int, OpvpFix limit) {
  g_state.miter_limit = limit;
  return 0;
}
int GetMiterLimit(int, OpvpFix *limit) {
  return Put(limit, g_state.miter_limit);
}
int SetPaintMode(int, int mode) {
  g_state.paint_mode = mode;
  return 0;
}
int GetPaintMode(int, int *mode) {
  return Put(mode, g_state.paint_mode);
}

int SetCurrentPoint(int, OpvpFix, OpvpFix) {
  return 0;
}
int LinePath(int, int, int, const OpvpPoint *) {
  return 0;
}
int PolygonPath(int, int, const int *, const OpvpPoint *) {
  return 0;
}
int RectanglePath(int, int, const OpvpRectangle *) {
  return 0;
}
int BezierPath(int, int, const OpvpPoint *) {
  return 0;
}
int DrawImage(int, int, int, int, int, int, int, const void *) {
  return 0;
}
int StartDrawImage(int, int, int, int, int, int, int) {
  return 0;
}
int TransferDrawImage(int, int, const void *) {
  return 0;
}

int OpenPrinterSlot(int fd, const unsigned char *model, const int *version, OpvpProcs10 **procs);

const OpvpProcs10 kTable = {
    .OpenPrinter = OpenPrinterSlot,
    .ClosePrinter = Ok,
    .StartJob = OkText,
    .EndJob = Ok,
    .AbortJob = Ok,
    .StartDoc = OkText,
    .EndDoc = Ok,
    .StartPage = OkText,
    .EndPage = Ok,
    .QueryDeviceCapability = nullptr,
    .QueryDeviceInfo = nullptr,
    .ResetCTM = ResetCTM,
    .SetCTM = SetCTM,
    .GetCTM = GetCTM,
    .InitGS = InitGS,
    .SaveGS = Ok,
    .RestoreGS = Ok,
    .QueryColorSpace = QueryColorSpace,
    .SetColorSpace = SetColorSpace,
    .GetColorSpace = GetColorSpace,
    .SetFillMode = SetFillMode,
    .GetFillMode = GetFillMode,
    .SetAlphaConstant = nullptr,
    .GetAlphaConstant = nullptr,
    .SetLineWidth = SetLineWidth,
    .GetLineWidth = GetLineWidth,
    .SetLineDash = SetLineDash,
    .GetLineDash = GetLineDash,
    .SetLineDashOffset = SetLineDashOffset,
    .GetLineDashOffset = GetLineDashOffset,
    .SetLineStyle = SetLineStyle,
    .GetLineStyle = GetLineStyle,
    .SetLineCap = SetLineCap,
    .GetLineCap = GetLineCap,
    .SetLineJoin = SetLineJoin,
    .GetLineJoin = GetLineJoin,
    .SetMiterLimit = SetMiterLimit,
    .GetMiterLimit = GetMiterLimit,
    .SetPaintMode = SetPaintMode,
    .GetPaintMode = GetPaintMode,
    .SetStrokeColor = OkBrush,
    .SetFillColor = OkBrush,
    .SetBgColor = nullptr,
    .NewPath = Ok,
    .EndPath = Ok,
    .StrokePath = Ok,
    .FillPath = Ok,
    .StrokeFillPath = Ok,
    .SetClipPath = Ok2,
    .ResetClipPath = Ok,
    .SetCurrentPoint = SetCurrentPoint,
    .LinePath = LinePath,
    .PolygonPath = PolygonPath,
    .RectanglePath = RectanglePath,
    .RoundRectanglePath = nullptr,
    .BezierPath = BezierPath,
    .ArcPath = nullptr,
    .DrawImage = DrawImage,
    .StartDrawImage = StartDrawImage,
    .TransferDrawImage = TransferDrawImage,
    .EndDrawImage = Ok,
    .StartScanline = nullptr,
    .Scanline = nullptr,
    .EndScanline = nullptr,
    .StartRaster = nullptr,
    .TransferRasterData = nullptr,
    .SkipRaster = nullptr,
    .EndRaster = nullptr,
    .StartStream = nullptr,
    .TransferStreamData = nullptr,
    .EndStream = nullptr,
};

int OpenPrinterSlot(int, const unsigned char *, const int *, OpvpProcs10 **procs) {
  g_state = NullState{};
  if (procs != nullptr) *procs = const_cast<OpvpProcs10 *>(&kTable);
  return kContextId;
}

}  // namespace

extern "C" {

// Error code of the last failed operation; nothing ever fails here.
TELV_EXPORT int opvpErrorNo = 0;

// Opens the null printer: ignores the descriptor, hands out the table of
// no-op operations and returns the context number.
TELV_EXPORT int opvpOpenPrinter(int output_fd, const unsigned char *model, const int api_version[2],
                                OpvpProcs10 **procs) {
  return OpenPrinterSlot(output_fd, model, api_version, procs);
}

// Closes the null printer.
TELV_EXPORT int opvpClosePrinter(int) {
  return 0;
}
}
