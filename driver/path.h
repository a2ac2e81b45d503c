/*
 * Paths and clipping (internal helpers). The device keeps paths in 16
 * numbered registers; segments are streamed in device coordinates inside a
 * path definition and painting refers to the register.
 */
#ifndef TELV_DRIVER_PATH_H
#define TELV_DRIVER_PATH_H

#include "driver/context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lowest register not held by a clip or a saved ready path; -1 when all 16
 * are in use. */
TELV_EXPORT int GetEmptyPathID(PrinterContext *ctx);
/* Writes "PC" n "0" RS and "*0" RS: path n becomes the clip. 1, or 0. */
TELV_EXPORT int pdtelv_Set_Clip(PrinterContext *ctx, int n);
/* Writes "*1" RS: no clip. 1, or 0. */
TELV_EXPORT int pdtelv_Reset_Clip(PrinterContext *ctx);
/* Move to the first point, then a closed line through the others. */
TELV_EXPORT int SinglePolygonPath(int id, int count, const OpvpPoint *points);
/* A closed rectangle from (x0, y0) through (x1, y0), (x1, y1), (x0, y1). */
TELV_EXPORT int SingleRectanglePath(int id, const OpvpRectangle *rect);

#ifdef __cplusplus
}
#endif

#endif
