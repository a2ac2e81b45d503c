// Path definition, painting and clipping.
#include "driver/path.h"

#include <string>

#include "driver/attr.h"
#include "driver/encoder.h"
#include "driver/op-helpers.h"

using telv::Fail;
using telv::WithContext;

namespace {

constexpr char kRS = '\x1e';

// Appends the device points of count host points.
void AppendPoints(std::string &out, const PrinterContext &ctx, int count, const OpvpPoint *points) {
  for (int i = 0; i < count; ++i) {
    telv::AppendParam(out, Dev_x_fConv(points[i].x, points[i].y, &ctx.gs.ctm));
    telv::AppendParam(out, Dev_y_fConv(points[i].x, points[i].y, &ctx.gs.ctm));
  }
}

// Writes name, param(n), "0", RS: the form of every register command.
int WritePathCommand(PrinterContext *ctx, const char *name, int n) {
  std::string out(name);
  telv::AppendParam(out, n);
  out += '0';
  out += kRS;
  return telv::WriteCommand(ctx, out);
}

bool InDefinition(const PrinterContext &ctx) {
  return ctx.page_open && ctx.path_open;
}

// The register to paint or clip: the path just ended, else the clip in force;
// -1 when there is neither.
int PaintTarget(const PrinterContext &ctx) {
  if (!ctx.page_open || ctx.path_open) return -1;
  if (ctx.gs.path_ready) return ctx.gs.ready_path;
  if (ctx.gs.clip_active) return ctx.gs.clip_path;
  return -1;
}

bool HasPaintTarget(const PrinterContext &ctx) {
  return ctx.page_open && !ctx.path_open && (ctx.gs.path_ready || ctx.gs.clip_active);
}

int Paint(int id, const char *name, const char *command) {
  return WithContext(id, name, [&](PrinterContext &ctx) {
    if (!HasPaintTarget(ctx)) return Fail(TELV_ERR_STATE);
    int n = PaintTarget(ctx);
    if (!pdtelv_Set_AllAttr(&ctx)) return -1;
    return WritePathCommand(&ctx, command, n) ? 0 : -1;
  });
}

}  // namespace

extern "C" {

int GetEmptyPathID(PrinterContext *ctx) {
  bool used[TELV_PATH_REGISTERS] = {};
  auto mark = [&used](int n) {
    if (n >= 0 && n < TELV_PATH_REGISTERS) used[n] = true;
  };
  for (const SavedState *s = ctx->saved_states; s != nullptr; s = s->next) {
    if (s->gs.clip_active) mark(s->gs.clip_path);
    if (s->gs.path_ready) mark(s->gs.ready_path);
  }
  // The current ready path is not kept: a new path replaces it.
  if (ctx->gs.clip_active) mark(ctx->gs.clip_path);
  for (int n = 0; n < TELV_PATH_REGISTERS; ++n) {
    if (!used[n]) return n;
  }
  return -1;
}

int pdtelv_Set_Clip(PrinterContext *ctx, int n) {
  return WritePathCommand(ctx, "PC", n) && telv::WriteCommand(ctx, "*0\x1e");
}

int pdtelv_Reset_Clip(PrinterContext *ctx) {
  return telv::WriteCommand(ctx, "*1\x1e");
}

// Opens a path in a free register. With all 16 registers held by clips and
// saved paths there is no register to define into, and the call is refused
// rather than sending the device a register number it does not have.
int telvNewPath(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    if (!ctx.page_open || ctx.path_open) return Fail(TELV_ERR_STATE);
    int n = GetEmptyPathID(&ctx);
    if (n < 0) return Fail(TELV_ERR_STATE);
    if (!WritePathCommand(&ctx, "P(", n)) return -1;
    ctx.path_number = n;
    ctx.path_open = 1;
    return 0;
  });
}

int telvEndPath(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    if (!InDefinition(ctx)) return Fail(TELV_ERR_STATE);
    if (!telv::WriteCommand(&ctx, "P)\x1e")) return -1;
    ctx.gs.path_ready = 1;
    ctx.gs.ready_path = ctx.path_number;
    ctx.path_open = 0;
    return 0;
  });
}

int telvStrokePath(int id) {
  return Paint(id, __func__, "PS");
}
int telvFillPath(int id) {
  return Paint(id, __func__, "PF");
}
int telvStrokeFillPath(int id) {
  return Paint(id, __func__, "P&");
}

// The clip rule reaches the device as a fill-mode command; it is not stored,
// so the next paint operation sends the state's own fill mode again.
int telvSetClipPath(int id, int rule) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!HasPaintTarget(ctx)) return Fail(TELV_ERR_STATE);
    int n = PaintTarget(ctx);
    if (!pdtelv_Set_FillMode(&ctx, rule == 0 ? 0 : 1)) return -1;
    if (!pdtelv_Set_Clip(&ctx, n)) return -1;
    ctx.gs.clip_active = 1;
    ctx.gs.clip_path = n;
    ctx.gs.path_ready = 0;
    return 0;
  });
}

int telvResetClipPath(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    if (!ctx.page_open || !ctx.gs.clip_active) return Fail(TELV_ERR_STATE);
    if (!pdtelv_Reset_Clip(&ctx)) return -1;
    ctx.gs.clip_active = 0;
    return 0;
  });
}

int telvSetCurrentPoint(int id, OpvpFix x, OpvpFix y) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.page_open) return Fail(TELV_ERR_STATE);
    if (ctx.path_open) {
      std::string out = "p10";
      OpvpPoint p{x, y};
      AppendPoints(out, ctx, 1, &p);
      out += kRS;
      if (!telv::WriteCommand(&ctx, out)) return -1;
    }
    ctx.current_x = x;
    ctx.current_y = y;
    return 0;
  });
}

// Lines through the points. An empty point list writes nothing and keeps the
// current point.
int telvLinePath(int id, int flag, int count, const OpvpPoint *points) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!InDefinition(ctx)) return Fail(TELV_ERR_STATE);
    if (count < 0 || (count > 0 && points == nullptr)) return Fail(TELV_ERR_PARAM);
    if (count == 0) return 0;
    std::string out = "p402";
    AppendPoints(out, ctx, count, points);
    out += kRS;
    if (flag == OPVP_PATH_CLOSE) {
      out += "p0";
      out += kRS;
    }
    if (!telv::WriteCommand(&ctx, out)) return -1;
    if (flag == OPVP_PATH_OPEN) {
      ctx.current_x = points[count - 1].x;
      ctx.current_y = points[count - 1].y;
    }
    return 0;
  });
}

int SinglePolygonPath(int id, int count, const OpvpPoint *points) {
  if (count <= 0) return 0;
  if (telvSetCurrentPoint(id, points[0].x, points[0].y) != 0) return -1;
  return telvLinePath(id, OPVP_PATH_CLOSE, count - 1, points + 1);
}

int telvPolygonPath(int id, int polygons, const int *counts, const OpvpPoint *points) {
  return WithContext(id, __func__, [&](const PrinterContext &ctx) {
    if (!InDefinition(ctx)) return Fail(TELV_ERR_STATE);
    if (polygons < 0 || (polygons > 0 && (counts == nullptr || points == nullptr))) {
      return Fail(TELV_ERR_PARAM);
    }
    for (int i = 0; i < polygons; ++i) {
      if (counts[i] < 0) return Fail(TELV_ERR_PARAM);
    }
    const OpvpPoint *next = points;
    for (int i = 0; i < polygons; ++i) {
      if (SinglePolygonPath(id, counts[i], next) != 0) return -1;
      next += counts[i];
    }
    return 0;
  });
}

int SingleRectanglePath(int id, const OpvpRectangle *r) {
  if (telvSetCurrentPoint(id, r->p0.x, r->p0.y) != 0) return -1;
  const OpvpPoint corners[3] = {{r->p1.x, r->p0.y}, {r->p1.x, r->p1.y}, {r->p0.x, r->p1.y}};
  return telvLinePath(id, OPVP_PATH_CLOSE, 3, corners);
}

int telvRectanglePath(int id, int count, const OpvpRectangle *rects) {
  return WithContext(id, __func__, [&](const PrinterContext &ctx) {
    if (!InDefinition(ctx)) return Fail(TELV_ERR_STATE);
    if (count < 0 || (count > 0 && rects == nullptr)) return Fail(TELV_ERR_PARAM);
    for (int i = 0; i < count; ++i) {
      if (SingleRectanglePath(id, &rects[i]) != 0) return -1;
    }
    return 0;
  });
}

// Bezier segments of three points each; the last point becomes current.
int telvBezierPath(int id, int count, const OpvpPoint *points) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!InDefinition(ctx)) return Fail(TELV_ERR_STATE);
    if (count < 0 || count % 3 != 0 || (count > 0 && points == nullptr)) {
      return Fail(TELV_ERR_PARAM);
    }
    if (count == 0) return 0;
    std::string out = "p404";
    AppendPoints(out, ctx, count, points);
    out += kRS;
    if (!telv::WriteCommand(&ctx, out)) return -1;
    ctx.current_x = points[count - 1].x;
    ctx.current_y = points[count - 1].y;
    return 0;
  });
}

}  // extern "C"
