/*
 * Printer contexts and graphics states of the vector driver (internal).
 *
 * One PrinterContext exists per open printer, linked into the process-wide
 * registry g_printerlist. The helpers are exported with C linkage because the
 * driver's other parts and our tests use them by name.
 */
#ifndef TELV_DRIVER_CONTEXT_H
#define TELV_DRIVER_CONTEXT_H

#include <stdint.h>

#include "driver/client.h"
#include "driver/morvektelvr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TELV_DASH_MAX 16
#define TELV_PATH_REGISTERS 16

/* The settings that decide how the device is set up. */
typedef struct FormParam {
  int32_t page_size;
  int32_t reserved1;
  int32_t reserved2;
  int32_t orientation; /* 0 portrait, 1 landscape */
  int32_t media_type;  /* -1 when empty */
  int32_t resolution;  /* dots per inch */
  int32_t color_mode;  /* 1 colour, 0 gray */
  int32_t toner_save;  /* -1 not given, 0 Auto, 1 False, 2 True */
  int32_t bind_edge;   /* -1 when not given */
  int32_t bind_edge_shift;
  int32_t duplex;
} FormParam;

/* An OPVP brush with a private copy of its pattern (NULL for solid). */
typedef struct Brush {
  int color_space;
  int color[4];
  int xorg, yorg;
  OpvpBrushData *pattern;
} Brush;

typedef struct GraphicsState {
  OpvpCtm ctm;
  int color_space;
  int rop;
  int fill_mode;
  OpvpFix line_width;
  int line_style;
  int dash_count;
  OpvpFix dash[TELV_DASH_MAX];
  OpvpFix dash_offset;
  int line_cap;
  int line_join;
  OpvpFix miter_limit;
  int paint_mode;
  Brush stroke_brush;
  Brush fill_brush;
  int clip_active;
  int clip_path;
  int path_ready;
  int ready_path;
} GraphicsState;

/* One entry of the SaveGS stack, newest first. */
typedef struct SavedState {
  GraphicsState gs;
  struct SavedState *next;
} SavedState;

typedef struct PrinterContext {
  int id;
  int output_fd;
  qxpk *client;
  int api_version; /* 0: OpenPrinter (0.2), 1: opvpOpenPrinter (1.0) */
  FormParam printer_form;
  FormParam default_form;
  FormParam job_form, doc_form, page_form;
  int job_open, doc_open, page_open;
  int path_open;
  int path_number;
  int image_open;
  int image_width, image_depth, image_height, image_rows;
  int first_page_of_section;
  int org_paper;
  OpvpFix current_x, current_y;
  SavedState *saved_states;
  GraphicsState gs;
  struct PrinterContext *next;
} PrinterContext;

/* Head of the registry of open printer contexts. */
TELV_EXPORT extern PrinterContext *g_printerlist;

/* Makes a zero-filled context for fd and appends it to the registry; NULL
 * with code -2 when fd already has one, -1 when memory runs out. */
TELV_EXPORT PrinterContext *CreatePrinterContext(int fd);
/* The context with that id, or NULL with code -3. */
TELV_EXPORT PrinterContext *GetPrinterContext(int id);
/* The current graphics state of that context, or NULL with code -3. */
TELV_EXPORT GraphicsState *GetGraphicsState(int id);
/* Unlinks and frees a context with all its states; 1, or 0 with code -3. */
TELV_EXPORT int DeletePrinterContext(int id);

TELV_EXPORT void InitializeGraphicsState(GraphicsState *gs);
/* Releases the brush patterns and zero-fills the record. */
TELV_EXPORT void CleanGraphicsState(GraphicsState *gs);
/* Deep copy (own pattern copies); 0 when a copy cannot be made, else 1. */
TELV_EXPORT int CopyGraphicsState(GraphicsState *dst, const GraphicsState *src);
TELV_EXPORT void InitializeCTM(OpvpCtm *ctm);
/* Solid brush of colour space 6 with color[2], color[1], color[0] = r, g, b. */
TELV_EXPORT void SetSolidBrush(Brush *brush, int r, int g, int b);
/* Copies src into dst with its own pattern copy; 0 (code -1) when memory
 * runs out, else 1. */
TELV_EXPORT int CopyBrush(Brush *dst, const Brush *src);
/* Copy of a brush data record (header and (pitch / 8) x height bytes); NULL
 * with code -1 when memory runs out or -6 for negative sizes. */
TELV_EXPORT OpvpBrushData *DuplicateBrushData(const OpvpBrushData *data);
TELV_EXPORT void DeleteBrushData(OpvpBrushData *data);

/* Stores code in opvpErrorNo and errorno. */
TELV_EXPORT void SetErrorCode(int code);

#ifdef __cplusplus
}
#endif

#endif
