// OPVP operations that set and query the graphics state. None of them writes
// output: the attributes reach the device with the next paint operation.
#include <cstring>

#include "driver/attr.h"
#include "driver/op-helpers.h"

using telv::Fail;
using telv::WithContext;

namespace {

// Stores an int attribute after checking it against [lo, hi].
int SetRanged(int id, const char *name, int GraphicsState::*field, int value, int lo, int hi) {
  return WithContext(id, name, [&](PrinterContext &ctx) {
    // Both bounds are allowed values, and a rejected value leaves the attribute as it was. The
    // member pointer picks the attribute, so each setter only names its field and its range.
    if (value < lo || value > hi) return Fail(TELV_ERR_PARAM);
    ctx.gs.*field = value;
    return 0;
  });
}

// Copies an attribute of the current state to a host out argument.
template <typename T>
int GetField(int id, const char *name, T GraphicsState::*field, T *out) {
  return WithContext(id, name, [&](const PrinterContext &ctx) {
    // The check comes before the copy, so a null argument from the host ends in the parameter
    // error and nothing is written.
    if (out == nullptr) return Fail(TELV_ERR_PARAM);
    *out = ctx.gs.*field;
    return 0;
  });
}

// Stores a fixed-point attribute with no range check: negative values and zero are kept as given,
// and whatever uses the attribute later has to cope with them.
int SetFixed(int id, const char *name, OpvpFix GraphicsState::*field, OpvpFix value) {
  return WithContext(id, name, [&](PrinterContext &ctx) {
    ctx.gs.*field = value;
    return 0;
  });
}

// Stores a dash pattern; an odd count is doubled, as dashes alternate between
// on and off and the device expects pairs.
int SetDash(int id, const char *name, int count, const OpvpFix *dash) {
  return WithContext(id, name, [&](PrinterContext &ctx) {
    if (count < 0 || count > TELV_DASH_MAX || (count > 0 && dash == nullptr)) {
      return Fail(TELV_ERR_PARAM);
    }
    // A pattern of 3 lengths a, b, c is stored as the 6 entries a, b, c, a, b, c, so the second
    // pass swaps which of them are on and which are off. Even counts are stored unchanged.
    int stored = count % 2 == 1 ? 2 * count : count;
    // The first check covers only the host's count. Doubling an odd count can still exceed the
    // array, so the stored count is checked again before anything is written.
    if (stored > TELV_DASH_MAX) return Fail(TELV_ERR_PARAM);
    // The index wraps with i % count, which repeats the pattern for a doubled count. With a count
    // of 0 the loop body never runs, so there is no division by zero and a null dash is not read.
    for (int i = 0; i < stored; ++i) ctx.gs.dash[i] = dash[i % count];
    ctx.gs.dash_count = stored;
    return 0;
  });
}

// Returns the stored pattern, so a host that set 3 lengths reads back 6. The count argument is
// only written, never read as a capacity: the host's array must have room for the whole stored
// pattern. A null array is accepted only while the pattern is empty.
int GetDash(int id, const char *name, int *count, OpvpFix *dash) {
  return WithContext(id, name, [&](const PrinterContext &ctx) {
    if (count == nullptr || (dash == nullptr && ctx.gs.dash_count > 0)) {
      return Fail(TELV_ERR_PARAM);
    }
    *count = ctx.gs.dash_count;
    for (int i = 0; i < ctx.gs.dash_count; ++i) dash[i] = ctx.gs.dash[i];
    return 0;
  });
}

int QueryColorSpaces(int id, const char *name, int *count, int *spaces) {
  return WithContext(id, name, [&](PrinterContext &) {
    if (count == nullptr) return Fail(TELV_ERR_PARAM);
    // On entry count holds the capacity of the host's array. If that is too small, or there is no
    // array, the call fails but still reports the 3 entries needed, so the host can call again
    // with enough room.
    if (*count < 3 || spaces == nullptr) {
      *count = 3;
      return Fail(TELV_ERR_PARAM);
    }
    // The copy takes the size of the table itself, so the 3 used here must stay equal to its
    // length.
    std::memcpy(spaces, available_colorSpace, sizeof available_colorSpace);
    *count = 3;
    return 0;
  });
}

int SetBrush(int id, const char *name, Brush GraphicsState::*field, const OpvpBrush *brush) {
  return WithContext(id, name, [&](PrinterContext &ctx) {
    if (brush == nullptr) return Fail(TELV_ERR_PARAM);
    // This temporary only borrows the host's pattern pointer for the length of the call; CopyBrush
    // carries it over into the state.
    Brush src{brush->colorSpace,
              {brush->color[0], brush->color[1], brush->color[2], brush->color[3]},
              brush->xorg,
              brush->yorg,
              brush->pbrush};
    if (!CopyBrush(&(ctx.gs.*field), &src)) return -1;
    return 0;
  });
}

}  // namespace

extern "C" {

// __func__ is evaluated here, outside the lambda, so the name passed on is that of the entry
// point.
int telvResetCTM(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    InitializeCTM(&ctx.gs.ctm);
    return 0;
  });
}

int telvSetCTM(int id, const OpvpCtm *ctm) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (ctm == nullptr) return Fail(TELV_ERR_PARAM);
    ctx.gs.ctm = *ctm;
    return 0;
  });
}

int telvGetCTM(int id, OpvpCtm *ctm) {
  return GetField(id, __func__, &GraphicsState::ctm, ctm);
}

// Differs from telvQueryColorSpace1 only in the order of its arguments, which the shared helper
// takes count first.
int telvQueryColorSpace(int id, int *spaces, int *count) {
  return QueryColorSpaces(id, __func__, count, spaces);
}

int telvQueryColorSpace1(int id, int *count, int *spaces) {
  return QueryColorSpaces(id, __func__, count, spaces);
}

// Accepts only a listed colour space and otherwise keeps the old one. telvStartDrawImage1 derives
// the image depth from this value, so it has to be set before the image starts.
int telvSetColorSpace(int id, int space) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    for (int s : available_colorSpace) {
      if (s == space) {
        ctx.gs.color_space = space;
        return 0;
      }
    }
    return Fail(TELV_ERR_PARAM);
  });
}

int telvGetColorSpace(int id, int *space) {
  return GetField(id, __func__, &GraphicsState::color_space, space);
}

int telvQueryROP(int id, int *count, int *rops) {
  return WithContext(id, __func__, [&](PrinterContext &) {
    if (count == nullptr) return Fail(TELV_ERR_PARAM);
    // Unlike the colour space query, a null array is a valid way to ask for the count alone.
    if (rops != nullptr) {
      if (*count < 2) {
        *count = 2;
        return Fail(TELV_ERR_PARAM);
      }
      std::memcpy(rops, available_ROP, sizeof available_ROP);
    }
    *count = 2;
    return 0;
  });
}

// Both offered operations are carried out as the transparent 0xB8.
int telvSetROP(int id, int rop) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (rop != OPVP_ROP_SRCCOPY && rop != OPVP_ROP_PATCOPY_MASKED) return Fail(TELV_ERR_PARAM);
    ctx.gs.rop = OPVP_ROP_PATCOPY_MASKED;
    return 0;
  });
}

// After a successful telvSetROP this gives OPVP_ROP_PATCOPY_MASKED, even if the host asked for
// OPVP_ROP_SRCCOPY.
int telvGetROP(int id, int *rop) {
  return GetField(id, __func__, &GraphicsState::rop, rop);
}

int telvSetFillMode(int id, int mode) {
  return SetRanged(id, __func__, &GraphicsState::fill_mode, mode, 0, 1);
}

int telvGetFillMode(int id, int *mode) {
  return GetField(id, __func__, &GraphicsState::fill_mode, mode);
}

int telvSetLineWidth(int id, OpvpFix width) {
  return SetFixed(id, __func__, &GraphicsState::line_width, width);
}

int telvGetLineWidth(int id, OpvpFix *width) {
  return GetField(id, __func__, &GraphicsState::line_width, width);
}

int telvSetLineDash(int id, const OpvpFix *dash, int count) {
  return SetDash(id, __func__, count, dash);
}

int telvSetLineDash1(int id, int count, const OpvpFix *dash) {
  return SetDash(id, __func__, count, dash);
}

int telvGetLineDash(int id, OpvpFix *dash, int *count) {
  return GetDash(id, __func__, count, dash);
}

int telvGetLineDash1(int id, int *count, OpvpFix *dash) {
  return GetDash(id, __func__, count, dash);
}

int telvSetLineDashOffset(int id, OpvpFix offset) {
  return SetFixed(id, __func__, &GraphicsState::dash_offset, offset);
}

int telvGetLineDashOffset(int id, OpvpFix *offset) {
  return GetField(id, __func__, &GraphicsState::dash_offset, offset);
}

int telvSetLineStyle(int id, int style) {
  return SetRanged(id, __func__, &GraphicsState::line_style, style, 0, 1);
}

int telvGetLineStyle(int id, int *style) {
  return GetField(id, __func__, &GraphicsState::line_style, style);
}

int telvSetLineCap(int id, int cap) {
  return SetRanged(id, __func__, &GraphicsState::line_cap, cap, 0, 2);
}

int telvGetLineCap(int id, int *cap) {
  return GetField(id, __func__, &GraphicsState::line_cap, cap);
}

int telvSetLineJoin(int id, int join) {
  return SetRanged(id, __func__, &GraphicsState::line_join, join, 0, 2);
}

int telvGetLineJoin(int id, int *join) {
  return GetField(id, __func__, &GraphicsState::line_join, join);
}

int telvSetMiterLimit(int id, OpvpFix limit) {
  return SetFixed(id, __func__, &GraphicsState::miter_limit, limit);
}

int telvGetMiterLimit(int id, OpvpFix *limit) {
  return GetField(id, __func__, &GraphicsState::miter_limit, limit);
}

int telvSetPaintMode(int id, int mode) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    // Any value is stored. OpaqueBackground compares it with OPVP_PAINT_OPAQUE, so every other
    // value means that no background colour is used.
    ctx.gs.paint_mode = mode;
    return 0;
  });
}

int telvGetPaintMode(int id, int *mode) {
  return GetField(id, __func__, &GraphicsState::paint_mode, mode);
}

int telvSetStrokeColor(int id, const OpvpBrush *brush) {
  return SetBrush(id, __func__, &GraphicsState::stroke_brush, brush);
}

int telvSetFillColor(int id, const OpvpBrush *brush) {
  return SetBrush(id, __func__, &GraphicsState::fill_brush, brush);
}

}  // extern "C"
