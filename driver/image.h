// Images and bitmap text (internal): the pieces shared by the one-call and
// the streamed forms.
#ifndef TELV_DRIVER_IMAGE_H
#define TELV_DRIVER_IMAGE_H

#include <cstdint>
#include <string>

#include "driver/context.h"

namespace telv {

// The three device corner points of an image header.
struct ImageCorners {
  int x0, y0, x1, y1, x2, y2;
};

// Bytes per device row at depth 1, 8 or 24.
int64_t RowBytes(int width, int depth);
// Depth of a 1.0 image from its format and the colour space; 0 when the
// device cannot take it.
int DepthFor10(int format, int color_space);
// Whether a 0.2 colour depth is one the device takes.
bool DepthSupported(int depth);
// Corners of an image of fixed size (w, h) placed at the current point; only
// the size is transformed by the CTM (without its translation).
ImageCorners PlaceImage(const PrinterContext &ctx, int64_t w, int64_t h);
// Appends the "}U" image header.
void AppendImageHeader(std::string &out, const ImageCorners &c, int rows, int columns,
                       const char *kind);
// On a gray page RGB pixels are replaced by their gray level (r = g = b), so
// that a gray job carries no colour; the data keeps its 24-bit layout.
void NeutralizeRgb(const PrinterContext &ctx, char *pixels, size_t size);
// Appends the "}T" colour command of 1-bit data in the fill colour.
void AppendMaskColor(std::string &out, const PrinterContext &ctx);
// Writes out (the commands before the data), then the one-call block of rows
// rows of r bytes, taken every stride bytes of data; rgb rows are made gray
// on a gray page. 0, or -1 when a write fails.
int WriteImageRows(PrinterContext &ctx, std::string &out, const void *data, int rows, int64_t r,
                   int64_t stride, bool rgb);

// The background colour that 1-bit images take for their zero bits: set by
// SetBgColor and used while the paint mode is opaque; null otherwise.
const Brush *OpaqueBackground(const PrinterContext &ctx);
// Drops the background colour of a context that is closed.
void ForgetBackground(int id);
// Drops what a context that is closed kept of an unfinished streamed image.
void ForgetStream(int id);
// Writes a one-call 1-bit image whose zero bits print in bg and whose one
// bits print in the fill colour, as two transparent masks with the same
// corners. 0, or -1 when a write fails.
int DrawTwoColourRows(PrinterContext &ctx, const Brush &bg, const ImageCorners &corners,
                      const char *kind, int width, int height, int64_t stride, const void *data);

}  // namespace telv

#endif
