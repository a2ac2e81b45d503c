/*
 * Number conversions and the TELV attribute commands (internal).
 *
 * Fixed values are 24.8; device coordinates come from the CTM. The attribute
 * commands read the current graphics state when they are written and return
 * 1 on success, 0 on failure.
 */
#ifndef TELV_DRIVER_ATTR_H
#define TELV_DRIVER_ATTR_H

#include "driver/context.h"

#ifdef __cplusplus
#include <string>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Colour spaces and raster operations offered, in this order. */
TELV_EXPORT extern const int available_colorSpace[3];
TELV_EXPORT extern const int available_ROP[2];

TELV_EXPORT OpvpFix int2fix(int i);
/* Nearest integer, halves upward. */
TELV_EXPORT int fix2int(OpvpFix f);
TELV_EXPORT float fix2float(OpvpFix f);
/* Truncates toward zero to 1/256. */
TELV_EXPORT OpvpFix float2fix(float x);
/* Nearest integer, halves away from zero. */
TELV_EXPORT int double2int(double x);

/* Integer device coordinates of a user point. */
TELV_EXPORT int Dev_x_dConv(const OpvpCtm *ctm, double x, double y);
TELV_EXPORT int Dev_y_dConv(const OpvpCtm *ctm, double x, double y);
TELV_EXPORT int Dev_x_fConv(OpvpFix x, OpvpFix y, const OpvpCtm *ctm);
TELV_EXPORT int Dev_y_fConv(OpvpFix x, OpvpFix y, const OpvpCtm *ctm);
/* Fixed device coordinates of a user point. */
TELV_EXPORT OpvpFix Dev_x_dConvF(const OpvpCtm *ctm, double x, double y);
TELV_EXPORT OpvpFix Dev_y_dConvF(const OpvpCtm *ctm, double x, double y);
TELV_EXPORT OpvpFix Dev_x_fConvF(OpvpFix x, OpvpFix y, const OpvpCtm *ctm);
TELV_EXPORT OpvpFix Dev_y_fConvF(OpvpFix x, OpvpFix y, const OpvpCtm *ctm);

/* A colour value's low byte scaled to 0..1000. */
TELV_EXPORT int pdConvColorValue(int v);
/* Gray level 0..1000 (1000 is black) of an RGB colour. */
TELV_EXPORT int pdConvGrayValue(int r, int g, int b);

TELV_EXPORT int pdtelv_Set_ROP(PrinterContext *ctx);
TELV_EXPORT int pdtelv_Set_FillMode(PrinterContext *ctx, int mode);
TELV_EXPORT int pdtelv_Set_LineWidth(PrinterContext *ctx);
TELV_EXPORT int pdtelv_Set_LineStyle(PrinterContext *ctx);
TELV_EXPORT int pdtelv_Set_LineCap(PrinterContext *ctx);
TELV_EXPORT int pdtelv_Set_LineJoin(PrinterContext *ctx);
TELV_EXPORT int pdtelv_Set_MiterLimit(PrinterContext *ctx);
/* Registers a 32 x 32 brush pattern under number; other sizes: code -4. */
TELV_EXPORT int pdRegisterBrush(PrinterContext *ctx, const Brush *brush, int number);
TELV_EXPORT int pdtelv_Set_StrokeColor(PrinterContext *ctx);
TELV_EXPORT int pdtelv_Set_FillColor(PrinterContext *ctx);
/* The whole attribute block written before each paint operation. */
TELV_EXPORT int pdtelv_Set_AllAttr(PrinterContext *ctx);
/* Not used by any operation: writes nothing, sets code -4, reports success. */
TELV_EXPORT int pdtelv_Set_PaintMode(PrinterContext *ctx);

#ifdef __cplusplus
}

namespace telv {

// Appends the colour parameters of a brush: three RGB values on a colour
// page, one gray value on a gray page.
void AppendColor(std::string &out, const PrinterContext *ctx, const Brush &brush);

}  // namespace telv
#endif

#endif
