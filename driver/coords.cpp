// Fixed-point, rounding, colour and CTM conversions shared by all drawing
// operations.
#include <cmath>
#include <cstdint>

#include "driver/attr.h"

extern "C" {

OpvpFix int2fix(int i) {
  return static_cast<OpvpFix>(static_cast<uint32_t>(i) << 8);
}

int fix2int(OpvpFix f) {
  return (f >> 8) + ((f >> 7) & 1);
}

float fix2float(OpvpFix f) {
  return static_cast<float>((f & 0xFF) / 256.0 + static_cast<double>(f >> 8));
}

OpvpFix float2fix(float x) {
  // Values outside the fixed range are clamped and NaN becomes 0 rather than
  // being left undefined. Inside the range the integer conversions truncate
  // toward zero exactly like trunc() would, without a call into libm: this
  // runs several times for every glyph.
  double d = x;
  if (std::isnan(d)) return 0;
  if (d >= 8388608.0) return INT32_MAX;  // whole part x 256 >= 2^31
  if (d <= -8388608.0) return INT32_MIN;
  auto whole = static_cast<int64_t>(d);
  auto frac = static_cast<int64_t>((d - static_cast<double>(whole)) * 256.0);
  int64_t v = whole * 256 + frac;
  if (v >= INT32_MAX) return INT32_MAX;
  return static_cast<OpvpFix>(v);
}

// Rounds half away from zero; NaN gives 0, values beyond the int range clamp.
int double2int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 0) {
    double t = x + 0.5;
    if (t >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(static_cast<int64_t>(t));
  }
  double t = 0.5 - x;
  if (t >= 2147483648.0) return INT32_MIN;
  return -static_cast<int>(static_cast<int64_t>(t));
}

int Dev_x_dConv(const OpvpCtm *m, double x, double y) {
  return double2int(static_cast<double>(m->a) * x + static_cast<double>(m->c) * y +
                    static_cast<double>(m->e));
}

int Dev_y_dConv(const OpvpCtm *m, double x, double y) {
  return double2int(static_cast<double>(m->b) * x + static_cast<double>(m->d) * y +
                    static_cast<double>(m->f));
}

int Dev_x_fConv(OpvpFix x, OpvpFix y, const OpvpCtm *m) {
  return Dev_x_dConv(m, fix2float(x), fix2float(y));
}

int Dev_y_fConv(OpvpFix x, OpvpFix y, const OpvpCtm *m) {
  return Dev_y_dConv(m, fix2float(x), fix2float(y));
}

OpvpFix Dev_x_dConvF(const OpvpCtm *m, double x, double y) {
  return float2fix(static_cast<float>(static_cast<double>(m->a) * x +
                                      static_cast<double>(m->c) * y + static_cast<double>(m->e)));
}

OpvpFix Dev_y_dConvF(const OpvpCtm *m, double x, double y) {
  return float2fix(static_cast<float>(static_cast<double>(m->b) * x +
                                      static_cast<double>(m->d) * y + static_cast<double>(m->f)));
}

OpvpFix Dev_x_fConvF(OpvpFix x, OpvpFix y, const OpvpCtm *m) {
  return Dev_x_dConvF(m, fix2float(x), fix2float(y));
}

OpvpFix Dev_y_fConvF(OpvpFix x, OpvpFix y, const OpvpCtm *m) {
  return Dev_y_dConvF(m, fix2float(x), fix2float(y));
}

int pdConvColorValue(int v) {
  return (v & 0xFF) * 1000 / 255;
}

int pdConvGrayValue(int r, int g, int b) {
  int luma = double2int(0.299 * (r & 0xFF) + 0.587 * (g & 0xFF) + 0.114 * (b & 0xFF));
  return 1000 - pdConvColorValue(luma & 0xFF);
}

}  // extern "C"
