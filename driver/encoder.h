/*
 * TELV command encoder (internal): the single writer through which every
 * output byte passes, the compact parameter encoding, PackBits, and the fixed
 * command groups (initialise, device set-up, job end, page eject).
 *
 * Device-command writers return 1 on success and 0 on failure; a failed write
 * has set the error code -2.
 */
#ifndef TELV_DRIVER_ENCODER_H
#define TELV_DRIVER_ENCODER_H

#include "driver/context.h"

#ifdef __cplusplus
#include <string>
#include <string_view>
#endif

#define TELV_ESC 0x1B
#define TELV_RS 0x1E
#define TELV_FF 0x0C
#define TELV_PAGE_CODES 25

#ifdef __cplusplus
extern "C" {
#endif

/* Page format numbers per page-size code: [code][orientation]. */
TELV_EXPORT extern const int pageFormat[TELV_PAGE_CODES][2];
/* Unprintable margin in millimetres per page-size code. */
TELV_EXPORT extern const double marginSize[TELV_PAGE_CODES];

/* Hands bytes to the module client: 1, or 0 with code -2. */
TELV_EXPORT int pdWrite(PrinterContext *ctx, const void *bytes, int len);
/* pdWrite of a text without its terminator. */
TELV_EXPORT int pdWriteStr(PrinterContext *ctx, const char *text);
/* Writes the encoded parameter of value and a terminator at buf (at most 7
 * bytes in all). */
TELV_EXPORT void pdConvParam(char *buf, int value);
/* Appends the encoded parameter to the text in buf. */
TELV_EXPORT void pdConvParamAdd(char *buf, int value);

/* PackBits; out must hold 4 * len / 3 + 2 bytes. Returns the bytes written. */
TELV_EXPORT int packbitsCompress(unsigned char *out, const unsigned char *in, int len);
/* Last index of the repeat run that starts at pos. */
TELV_EXPORT int searchContData(const unsigned char *in, int start, int pos, int len);
/* Last index of the literal run that starts at pos. */
TELV_EXPORT int searchDescData(const unsigned char *in, int start, int pos, int len);

TELV_EXPORT int pdtelv_PrtInit(PrinterContext *ctx);
TELV_EXPORT int pdtelv_PrtStart(PrinterContext *ctx, const FormParam *form);
TELV_EXPORT int pdtelv_PrtEnd(PrinterContext *ctx);
TELV_EXPORT int pdtelv_Out_FF(PrinterContext *ctx);

#ifdef __cplusplus
}

namespace telv {

// Most bytes one encoded parameter takes.
constexpr size_t kMaxParamBytes = 8;
// Writes the encoded parameter of value at dest (room for kMaxParamBytes);
// returns its length.
size_t EncodeParam(char *dest, int value);
// Appends the encoded parameter of value to out.
void AppendParam(std::string &out, int value);
// An empty buffer for building one command, reused from command to command
// so that drawing does not allocate each time. The driver is driven from one
// thread and writes a command before it builds the next; a caller must not
// hold the buffer across another call that builds a command.
std::string &CommandBuffer();
// pdWrite of a whole command string.
int WriteCommand(PrinterContext *ctx, std::string_view bytes);

}  // namespace telv
#endif

#endif
