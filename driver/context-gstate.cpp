// Graphics-state records, brushes with their pattern copies, and the
// InitGS/SaveGS/RestoreGS operations.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "driver/context.h"
#include "driver/path.h"

extern "C" {

// Keeps a printer context's drawing settings and a stack of saved copies of them. Each state owns
// heap copies of the patterns of its two brushes, so states are copied through CopyGraphicsState
// and emptied through CleanGraphicsState. A save pushes a deep copy onto the context's list, and a
// restore deep-copies the newest entry back before unlinking it.
void InitializeCTM(OpvpCtm *ctm) {
  *ctm = OpvpCtm{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
}

// Overwrites the pattern pointer without freeing it, so a brush that owns a pattern must be
// cleaned first.
void SetSolidBrush(Brush *brush, int r, int g, int b) {
  brush->color_space = OPVP_CS_STANDARDRGB;
  brush->color[2] = r;
  brush->color[1] = g;
  brush->color[0] = b;
  brush->color[3] = 0;
  brush->xorg = 0;
  brush->yorg = 0;
  brush->pattern = nullptr;
}

void InitializeGraphicsState(GraphicsState *gs) {
  InitializeCTM(&gs->ctm);
  gs->color_space = OPVP_CS_STANDARDRGB;
  gs->rop = OPVP_ROP_PATCOPY_MASKED;
  gs->fill_mode = OPVP_RULE_EVENODD;
  gs->line_width = 256;
  gs->line_style = OPVP_LINE_SOLID;
  gs->dash_count = 0;
  std::memset(gs->dash, 0, sizeof gs->dash);
  gs->dash_offset = 0;
  gs->line_cap = OPVP_CAP_BUTT;
  gs->line_join = OPVP_JOIN_MITER;
  gs->miter_limit = 10 * 256;
  gs->paint_mode = OPVP_PAINT_OPAQUE;
  SetSolidBrush(&gs->stroke_brush, 0, 0, 0);
  SetSolidBrush(&gs->fill_brush, 0, 0, 0);
  gs->clip_active = 0;
  gs->clip_path = 0;
  gs->path_ready = 0;
  gs->ready_path = 0;
}

void CleanGraphicsState(GraphicsState *gs) {
  DeleteBrushData(gs->stroke_brush.pattern);
  DeleteBrushData(gs->fill_brush.pattern);
  // Zeroing also clears both pattern pointers, so cleaning twice is harmless. An all-zero record
  // is not the default state; telvInitGS therefore initializes it afterwards.
  std::memset(static_cast<void *>(gs), 0, sizeof *gs);
}

// Size in bytes of a brush data record with its pattern rows; -1 for sizes
// that no record can have.
static int64_t BrushDataSize(const OpvpBrushData *data) {
  if (data->pitch < 0 || data->height < 0) return -1;
  // Widened to 64 bits before multiplying, so large sizes do not overflow int. Pitch 64 and height
  // 10 add 8 * 10 = 80 bytes to the header.
  return static_cast<int64_t>(sizeof(OpvpBrushData)) +
         static_cast<int64_t>(data->pitch / 8) * data->height;
}

OpvpBrushData *DuplicateBrushData(const OpvpBrushData *data) {
  if (data == nullptr) return nullptr;
  int64_t size = BrushDataSize(data);
  if (size < 0) {
    SetErrorCode(TELV_ERR_PARAM);
    return nullptr;
  }
  auto *copy = static_cast<OpvpBrushData *>(std::malloc(static_cast<size_t>(size)));
  if (copy == nullptr) {
    SetErrorCode(TELV_ERR_NOMEM);
    return nullptr;
  }
  std::memcpy(copy, data, static_cast<size_t>(size));
  return copy;
}

void DeleteBrushData(OpvpBrushData *data) {
  std::free(data);
}

int CopyBrush(Brush *dst, const Brush *src) {
  OpvpBrushData *pattern = nullptr;
  if (src->pattern != nullptr) {
    pattern = DuplicateBrushData(src->pattern);
    if (pattern == nullptr) return 0;
  }
  // The old pattern is freed only once the new copy exists, so a failure leaves dst unchanged.
  DeleteBrushData(dst->pattern);
  *dst = *src;
  dst->pattern = pattern;
  return 1;
}

// dst must differ from src, since it is cleaned first, and must be zeroed or initialized because
// its pattern pointers get freed.
int CopyGraphicsState(GraphicsState *dst, const GraphicsState *src) {
  CleanGraphicsState(dst);
  *dst = *src;
  // After the assignment both pointers still belong to src; without clearing them, CopyBrush would
  // free the source's patterns.
  dst->stroke_brush.pattern = nullptr;
  dst->fill_brush.pattern = nullptr;
  if (!CopyBrush(&dst->stroke_brush, &src->stroke_brush)) return 0;
  if (!CopyBrush(&dst->fill_brush, &src->fill_brush)) return 0;
  return 1;
}

int telvInitGS(int id) {
  dbgMessage("vdapi : %s\n", __func__);
  GraphicsState *gs = GetGraphicsState(id);
  if (gs == nullptr) return -1;
  CleanGraphicsState(gs);
  InitializeGraphicsState(gs);
  return 0;
}

int telvSaveGS(int id) {
  dbgMessage("vdapi : %s\n", __func__);
  PrinterContext *ctx = GetPrinterContext(id);
  if (ctx == nullptr) return -1;
  std::unique_ptr<SavedState> entry(new (std::nothrow) SavedState{});
  if (!entry || !CopyGraphicsState(&entry->gs, &ctx->gs)) {
    // A failed copy may already hold the stroke pattern, which deleting the entry alone would
    // leak.
    if (entry) CleanGraphicsState(&entry->gs);
    SetErrorCode(TELV_ERR_NOMEM);
    return -1;
  }
  entry->next = ctx->saved_states;
  ctx->saved_states = entry.release();
  return 0;
}

// Pops the newest saved state into the current one. A restored clip is sent
// to the device again, because the device keeps only one clip at a time.
int telvRestoreGS(int id) {
  dbgMessage("vdapi : %s\n", __func__);
  PrinterContext *ctx = GetPrinterContext(id);
  if (ctx == nullptr) return -1;
  if (ctx->saved_states == nullptr) {
    SetErrorCode(TELV_ERR_STATE);
    return -1;
  }
  // Copy into a scratch state first so that a failed copy leaves both the
  // current state and the stack untouched.
  GraphicsState restored{};
  if (!CopyGraphicsState(&restored, &ctx->saved_states->gs)) {
    CleanGraphicsState(&restored);
    SetErrorCode(TELV_ERR_STATE);
    return -1;
  }
  CleanGraphicsState(&ctx->gs);
  // Hands the pattern copies over to the context, so the scratch state must not be cleaned after
  // this.
  ctx->gs = restored;
  std::unique_ptr<SavedState> top(ctx->saved_states);
  ctx->saved_states = top->next;
  CleanGraphicsState(&top->gs);
  // The entry is already popped here, so -1 from the clip call still leaves the restored state in
  // place.
  if (ctx->gs.clip_active && !pdtelv_Set_Clip(ctx, ctx->gs.clip_path)) return -1;
  return 0;
}

}  // extern "C"
