/*
 * libmorvektelvr: OPVP vector printer driver for TELV printers.
 *
 * A rasterising host loads this library and calls opvpOpenPrinter (OPVP 1.0)
 * or OpenPrinter (OPVP 0.2) with the descriptor that receives the print data.
 * The driver answers with a printer context number and a table of drawing
 * operations; every later call names the context by that number. Operations
 * return 0 on success and -1 on failure, with the reason left in both
 * opvpErrorNo and errorno (see the TELV_ERR_* codes).
 */
#ifndef TELV_DRIVER_MORVEKTELVR_H
#define TELV_DRIVER_MORVEKTELVR_H

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Failure reasons stored in opvpErrorNo and errorno. */
enum {
  TELV_ERR_NOMEM = -1,   /* memory ran out */
  TELV_ERR_STATE = -2,   /* wrong state or failed transfer */
  TELV_ERR_CONTEXT = -3, /* no printer context with that number */
  TELV_ERR_DEVICE = -4,  /* the device cannot carry out the request */
  TELV_ERR_PARAM = -6    /* parameter out of range or unusable attributes */
};

/* 24.8 signed fixed point: 1.0 is 256. */
typedef int OpvpFix;

/* Transformation matrix: (x, y) maps to (a*x + c*y + e, b*x + d*y + f). */
typedef struct OpvpCtm {
  float a, b, c, d, e, f;
} OpvpCtm;

typedef struct OpvpPoint {
  OpvpFix x, y;
} OpvpPoint;

typedef struct OpvpRectangle {
  OpvpPoint p0, p1;
} OpvpRectangle;

/* Brush pattern as the host supplies it: a 16-byte header, then the rows. The
 * pitch is counted in bits. */
typedef struct OpvpBrushData {
  int type;
  int width;
  int height;
  int pitch;
  unsigned char data[];
} OpvpBrushData;

/* Colours arrive as 16-bit values (8-bit value x 257); color[2] is red,
 * color[1] green, color[0] blue. A NULL pattern means a solid brush. */
typedef struct OpvpBrush {
  int colorSpace;
  int color[4];
  int xorg, yorg;
  OpvpBrushData *pbrush;
} OpvpBrush;

/* Image formats. */
enum { OPVP_IMAGE_RAW = 0, OPVP_IMAGE_MASK = 1 };
/* Colour spaces offered by the driver. */
enum { OPVP_CS_BW = 0, OPVP_CS_DEVICEGRAY = 1, OPVP_CS_STANDARDRGB = 6 };
/* Fill and clip rules. */
enum { OPVP_RULE_EVENODD = 0, OPVP_RULE_WINDING = 1 };
/* Paint modes. */
enum { OPVP_PAINT_OPAQUE = 0, OPVP_PAINT_TRANSPARENT = 1 };
/* Path modes of LinePath. */
enum { OPVP_PATH_CLOSE = 0, OPVP_PATH_OPEN = 1 };
/* Line styles, caps and joins. */
enum { OPVP_LINE_SOLID = 0, OPVP_LINE_DASH = 1 };
enum { OPVP_CAP_BUTT = 0, OPVP_CAP_ROUND = 1, OPVP_CAP_SQUARE = 2 };
enum { OPVP_JOIN_MITER = 0, OPVP_JOIN_ROUND = 1, OPVP_JOIN_BEVEL = 2 };
/* Raster operations of OPVP 0.2. */
enum { OPVP_ROP_SRCCOPY = 0xCC, OPVP_ROP_PATCOPY_MASKED = 0xB8 };

/* Number of slots of the two operation tables. */
#define OPVP_PROCS10_SLOTS 71
#define OPVP_PROCS02_SLOTS 74

struct OpvpProcs10;
struct OpvpProcs02;

/* Placeholder type of slots that this driver leaves empty. */
typedef int (*OpvpUnusedProc)(void);

/* OPVP 1.0 operation table (71 slots, in OPVP order). */
typedef struct OpvpProcs10 {
  int (*OpenPrinter)(int, const unsigned char *, const int *, struct OpvpProcs10 **);
  int (*ClosePrinter)(int);
  int (*StartJob)(int, const char *);
  int (*EndJob)(int);
  int (*AbortJob)(int);
  int (*StartDoc)(int, const char *);
  int (*EndDoc)(int);
  int (*StartPage)(int, const char *);
  int (*EndPage)(int);
  OpvpUnusedProc QueryDeviceCapability;
  OpvpUnusedProc QueryDeviceInfo;
  int (*ResetCTM)(int);
  int (*SetCTM)(int, const OpvpCtm *);
  int (*GetCTM)(int, OpvpCtm *);
  int (*InitGS)(int);
  int (*SaveGS)(int);
  int (*RestoreGS)(int);
  int (*QueryColorSpace)(int, int *, int *);
  int (*SetColorSpace)(int, int);
  int (*GetColorSpace)(int, int *);
  int (*SetFillMode)(int, int);
  int (*GetFillMode)(int, int *);
  OpvpUnusedProc SetAlphaConstant;
  OpvpUnusedProc GetAlphaConstant;
  int (*SetLineWidth)(int, OpvpFix);
  int (*GetLineWidth)(int, OpvpFix *);
  int (*SetLineDash)(int, int, const OpvpFix *);
  int (*GetLineDash)(int, int *, OpvpFix *);
  int (*SetLineDashOffset)(int, OpvpFix);
  int (*GetLineDashOffset)(int, OpvpFix *);
  int (*SetLineStyle)(int, int);
  int (*GetLineStyle)(int, int *);
  int (*SetLineCap)(int, int);
  int (*GetLineCap)(int, int *);
  int (*SetLineJoin)(int, int);
  int (*GetLineJoin)(int, int *);
  int (*SetMiterLimit)(int, OpvpFix);
  int (*GetMiterLimit)(int, OpvpFix *);
  int (*SetPaintMode)(int, int);
  int (*GetPaintMode)(int, int *);
  int (*SetStrokeColor)(int, const OpvpBrush *);
  int (*SetFillColor)(int, const OpvpBrush *);
  int (*SetBgColor)(int, const OpvpBrush *);
  int (*NewPath)(int);
  int (*EndPath)(int);
  int (*StrokePath)(int);
  int (*FillPath)(int);
  int (*StrokeFillPath)(int);
  int (*SetClipPath)(int, int);
  int (*ResetClipPath)(int);
  int (*SetCurrentPoint)(int, OpvpFix, OpvpFix);
  int (*LinePath)(int, int, int, const OpvpPoint *);
  int (*PolygonPath)(int, int, const int *, const OpvpPoint *);
  int (*RectanglePath)(int, int, const OpvpRectangle *);
  OpvpUnusedProc RoundRectanglePath;
  int (*BezierPath)(int, int, const OpvpPoint *);
  OpvpUnusedProc ArcPath;
  int (*DrawImage)(int, int, int, int, int, int, int, const void *);
  int (*StartDrawImage)(int, int, int, int, int, int, int);
  int (*TransferDrawImage)(int, int, const void *);
  int (*EndDrawImage)(int);
  OpvpUnusedProc StartScanline, Scanline, EndScanline;
  OpvpUnusedProc StartRaster, TransferRasterData, SkipRaster, EndRaster;
  OpvpUnusedProc StartStream, TransferStreamData, EndStream;
} OpvpProcs10;

/* OPVP 0.2 operation table (74 slots, in OPVP 0.2 order). */
typedef struct OpvpProcs02 {
  int (*OpenPrinter)(int, const char *, int *, struct OpvpProcs02 **);
  int (*ClosePrinter)(int);
  int (*StartJob)(int, const char *);
  int (*EndJob)(int);
  int (*StartDoc)(int, const char *);
  int (*EndDoc)(int);
  int (*StartPage)(int, const char *);
  int (*EndPage)(int);
  OpvpUnusedProc QueryDeviceCapability;
  OpvpUnusedProc QueryDeviceInfo;
  int (*ResetCTM)(int);
  int (*SetCTM)(int, const OpvpCtm *);
  int (*GetCTM)(int, OpvpCtm *);
  int (*InitGS)(int);
  int (*SaveGS)(int);
  int (*RestoreGS)(int);
  int (*QueryColorSpace)(int, int *, int *);
  int (*SetColorSpace)(int, int);
  int (*GetColorSpace)(int, int *);
  int (*QueryROP)(int, int *, int *);
  int (*SetROP)(int, int);
  int (*GetROP)(int, int *);
  int (*SetFillMode)(int, int);
  int (*GetFillMode)(int, int *);
  OpvpUnusedProc SetAlphaConstant;
  OpvpUnusedProc GetAlphaConstant;
  int (*SetLineWidth)(int, OpvpFix);
  int (*GetLineWidth)(int, OpvpFix *);
  int (*SetLineDash)(int, const OpvpFix *, int);
  int (*GetLineDash)(int, OpvpFix *, int *);
  int (*SetLineDashOffset)(int, OpvpFix);
  int (*GetLineDashOffset)(int, OpvpFix *);
  int (*SetLineStyle)(int, int);
  int (*GetLineStyle)(int, int *);
  int (*SetLineCap)(int, int);
  int (*GetLineCap)(int, int *);
  int (*SetLineJoin)(int, int);
  int (*GetLineJoin)(int, int *);
  int (*SetMiterLimit)(int, OpvpFix);
  int (*GetMiterLimit)(int, OpvpFix *);
  OpvpUnusedProc SetPaintMode;
  OpvpUnusedProc GetPaintMode;
  int (*SetStrokeColor)(int, const OpvpBrush *);
  int (*SetFillColor)(int, const OpvpBrush *);
  OpvpUnusedProc SetBgColor;
  int (*NewPath)(int);
  int (*EndPath)(int);
  int (*StrokePath)(int);
  int (*FillPath)(int);
  int (*StrokeFillPath)(int);
  int (*SetClipPath)(int, int);
  int (*ResetClipPath)(int);
  int (*SetCurrentPoint)(int, OpvpFix, OpvpFix);
  int (*LinePath)(int, int, int, const OpvpPoint *);
  int (*PolygonPath)(int, int, const int *, const OpvpPoint *);
  int (*RectanglePath)(int, int, const OpvpRectangle *);
  OpvpUnusedProc RoundRectanglePath;
  int (*BezierPath)(int, int, const OpvpPoint *);
  OpvpUnusedProc ArcPath;
  int (*DrawBitmapText)(int, int, int, int, const void *);
  int (*DrawImage)(int, int, int, int, int, OpvpRectangle, int, const void *);
  int (*StartDrawImage)(int, int, int, int, int, OpvpRectangle);
  int (*TransferDrawImage)(int, int, const void *);
  int (*EndDrawImage)(int);
  OpvpUnusedProc StartScanline, Scanline, EndScanline;
  OpvpUnusedProc StartRaster, TransferRasterData, SkipRaster, EndRaster;
  OpvpUnusedProc StartStream, TransferStreamData, EndStream;
} OpvpProcs02;

/* Error variables of OPVP 1.0 and 0.2; both always receive the same code. */
TELV_EXPORT extern int opvpErrorNo;
TELV_EXPORT extern int errorno;

/* The operation tables, shared by all contexts. */
TELV_EXPORT extern const OpvpProcs10 api_proc_table;
TELV_EXPORT extern const OpvpProcs02 API_Table;

/* Opens a printer on output_fd (OPVP 1.0). The model and version are not
 * examined. *procs receives api_proc_table. Returns the context id or -1. */
TELV_EXPORT int opvpOpenPrinter(int output_fd, const unsigned char *model, const int api_version[2],
                                OpvpProcs10 **procs);
/* Opens a printer on output_fd (OPVP 0.2). *slots receives 74 and *procs
 * API_Table. Returns the context id or -1. */
TELV_EXPORT int OpenPrinter(int output_fd, const char *model, int *slots, OpvpProcs02 **procs);
/* Closes a context: ends its module client and frees it. 0, or -1 (code -3). */
TELV_EXPORT int opvpClosePrinter(int id);
TELV_EXPORT int ClosePrinter(int id);
/* Destroys the module client of every context, then exits with status 0. The
 * host may install it as its SIGTERM handler; the library never does. */
TELV_EXPORT void sigtermHandler(void);

/* Debug hooks: they discard what they receive. */
TELV_EXPORT void dbgMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
TELV_EXPORT void DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Job, document and page. */
TELV_EXPORT int telvStartJob(int id, const char *job_info);
TELV_EXPORT int telvEndJob(int id);
TELV_EXPORT int telvAbortJob(int id);
TELV_EXPORT int telvStartDoc(int id, const char *doc_info);
TELV_EXPORT int telvEndDoc(int id);
TELV_EXPORT int telvStartPage(int id, const char *page_info);
TELV_EXPORT int telvEndPage(int id);

/* Graphics state. */
TELV_EXPORT int telvResetCTM(int id);
TELV_EXPORT int telvSetCTM(int id, const OpvpCtm *ctm);
TELV_EXPORT int telvGetCTM(int id, OpvpCtm *ctm);
TELV_EXPORT int telvInitGS(int id);
TELV_EXPORT int telvSaveGS(int id);
TELV_EXPORT int telvRestoreGS(int id);
TELV_EXPORT int telvQueryColorSpace(int id, int *spaces, int *count);  /* 0.2 order */
TELV_EXPORT int telvQueryColorSpace1(int id, int *count, int *spaces); /* 1.0 order */
TELV_EXPORT int telvSetColorSpace(int id, int space);
TELV_EXPORT int telvGetColorSpace(int id, int *space);
TELV_EXPORT int telvQueryROP(int id, int *count, int *rops);
TELV_EXPORT int telvSetROP(int id, int rop);
TELV_EXPORT int telvGetROP(int id, int *rop);
TELV_EXPORT int telvSetFillMode(int id, int mode);
TELV_EXPORT int telvGetFillMode(int id, int *mode);
TELV_EXPORT int telvSetLineWidth(int id, OpvpFix width);
TELV_EXPORT int telvGetLineWidth(int id, OpvpFix *width);
TELV_EXPORT int telvSetLineDash(int id, const OpvpFix *dash, int count);  /* 0.2 order */
TELV_EXPORT int telvGetLineDash(int id, OpvpFix *dash, int *count);       /* 0.2 order */
TELV_EXPORT int telvSetLineDash1(int id, int count, const OpvpFix *dash); /* 1.0 order */
TELV_EXPORT int telvGetLineDash1(int id, int *count, OpvpFix *dash);      /* 1.0 order */
TELV_EXPORT int telvSetLineDashOffset(int id, OpvpFix offset);
TELV_EXPORT int telvGetLineDashOffset(int id, OpvpFix *offset);
TELV_EXPORT int telvSetLineStyle(int id, int style);
TELV_EXPORT int telvGetLineStyle(int id, int *style);
TELV_EXPORT int telvSetLineCap(int id, int cap);
TELV_EXPORT int telvGetLineCap(int id, int *cap);
TELV_EXPORT int telvSetLineJoin(int id, int join);
TELV_EXPORT int telvGetLineJoin(int id, int *join);
TELV_EXPORT int telvSetMiterLimit(int id, OpvpFix limit);
TELV_EXPORT int telvGetMiterLimit(int id, OpvpFix *limit);
TELV_EXPORT int telvSetPaintMode(int id, int mode);
TELV_EXPORT int telvGetPaintMode(int id, int *mode);
TELV_EXPORT int telvSetStrokeColor(int id, const OpvpBrush *brush);
TELV_EXPORT int telvSetFillColor(int id, const OpvpBrush *brush);
/* Background colour of 1-bit images drawn while the paint mode is opaque. */
TELV_EXPORT int telvSetBgColor(int id, const OpvpBrush *brush);

/* Paths and clipping. */
TELV_EXPORT int telvNewPath(int id);
TELV_EXPORT int telvEndPath(int id);
TELV_EXPORT int telvStrokePath(int id);
TELV_EXPORT int telvFillPath(int id);
TELV_EXPORT int telvStrokeFillPath(int id);
TELV_EXPORT int telvSetClipPath(int id, int rule);
TELV_EXPORT int telvResetClipPath(int id);
TELV_EXPORT int telvSetCurrentPoint(int id, OpvpFix x, OpvpFix y);
TELV_EXPORT int telvLinePath(int id, int flag, int count, const OpvpPoint *points);
TELV_EXPORT int telvPolygonPath(int id, int polygons, const int *counts, const OpvpPoint *points);
TELV_EXPORT int telvRectanglePath(int id, int count, const OpvpRectangle *rects);
TELV_EXPORT int telvBezierPath(int id, int count, const OpvpPoint *points);

/* Images and bitmap text. */
TELV_EXPORT int telvDrawBitmapText(int id, int width, int height, int pitch, const void *data);
TELV_EXPORT int telvDrawImage(int id, int src_width, int src_height, int depth, int format,
                              OpvpRectangle dest, int count, const void *data);
TELV_EXPORT int telvDrawImage1(int id, int src_width, int src_height, int src_pitch, int format,
                               int dest_width, int dest_height, const void *data);
TELV_EXPORT int telvStartDrawImage(int id, int src_width, int src_height, int depth, int format,
                                   OpvpRectangle dest);
TELV_EXPORT int telvStartDrawImage1(int id, int src_width, int src_height, int src_pitch,
                                    int format, int dest_width, int dest_height);
TELV_EXPORT int telvTransferDrawImage(int id, int count, const void *data);
TELV_EXPORT int telvEndDrawImage(int id);

#ifdef __cplusplus
}
#endif

#endif
