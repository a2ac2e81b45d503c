/*
 * Job, document and page lifecycle helpers (internal): the conversion of
 * textual page information into a device form and the preparation of the
 * job attribute string.
 */
#ifndef TELV_DRIVER_JOB_H
#define TELV_DRIVER_JOB_H

#include "driver/context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One (name, code) row; tables end with a row whose name is empty. */
typedef struct ConvTable {
  const char *name;
  int code;
} ConvTable;

/* A (media name, paper name) row of tPaperNameTbl; ends with an empty row. */
typedef struct PaperNameRow {
  const char *media_name;
  const char *paper_name;
} PaperNameRow;

TELV_EXPORT extern const ConvTable paperSizeConvTable[];
TELV_EXPORT extern const ConvTable mediaTypeConvTable[];
TELV_EXPORT extern const ConvTable bindEdgeConvTable[];
TELV_EXPORT extern const PaperNameRow tPaperNameTbl[];

/* Expands a "QXCompJobInfo=" value (Base64 of zlib data) in place of the
 * key: 1 with *out a new malloc'ed text, 0 when there is nothing to expand,
 * -1 on failure. */
TELV_EXPORT int get_orignalJobInfo(const char *text, char **out);
/* Copies text into buf with ";MediaSize=<media name>" appended for a special
 * paper named by QXOrgPageSize (or by an earlier match in the same job).
 * 1 when buf holds the extended copy, else 0. */
TELV_EXPORT int make_cups_option(const char *text, char *buf, int size, PrinterContext *ctx);
/* Converts page information into a form: 1, or 0 (the form may be partly
 * written). */
TELV_EXPORT int getFormParam(const PageInfo *info, FormParam *form);

/* Field conversions of getFormParam: 1 on success, 0 on failure. */
TELV_EXPORT int get_page_size(const char *text, int *out);
TELV_EXPORT int get_page_orientation(const char *text, int *out);
TELV_EXPORT int get_media_type(const char *text, int *out);
TELV_EXPORT int get_resolution(const char *text, int *out);
TELV_EXPORT int get_color_mode(const char *text, int *out);
TELV_EXPORT int get_tonersave_mode(const char *text, int *out);
TELV_EXPORT int get_bindedge_type(const char *text, int *out);
TELV_EXPORT int get_bindedge_shift(const char *text, int *out);
TELV_EXPORT int get_duplex_mode(const char *text, int *out);

#ifdef __cplusplus
}
#endif

#endif
