// PackBits compression of raster bands (runs of at most 128 bytes). A pair
// of equal bytes is always sent as a repeat run of 2, which is what the
// device's decoder expects.
#include "driver/encoder.h"

extern "C" {

// Extends a repeat run from pos while the bytes stay equal, without passing
// the last index and without exceeding 128 bytes.
int searchContData(const unsigned char *in, int start, int pos, int len) {
  int e = pos;
  while (e + 1 < len && in[e + 1] == in[start] && e - start < 127) ++e;
  return e;
}

// Extends a literal run from pos: it stops before a pair of equal bytes (which
// starts a repeat run), at the last index, or at 128 bytes.
int searchDescData(const unsigned char *in, int start, int pos, int len) {
  for (int i = pos;; ++i) {
    if (i + 1 >= len - 1) return len - 1;
    if (in[i + 1] == in[i + 2]) return i;
    if (i + 1 - start >= 127) return i + 1;
  }
}

int packbitsCompress(unsigned char *out, const unsigned char *in, int len) {
  if (len <= 0) return 0;
  int n = 0;
  int p = 0;
  while (p < len) {
    int e = searchContData(in, p, p, len);
    if (e > p) {
      out[n++] = static_cast<unsigned char>(p - e);
      out[n++] = in[p];
    } else {
      e = searchDescData(in, p, p, len);
      out[n++] = static_cast<unsigned char>(e - p);
      for (int i = p; i <= e; ++i) out[n++] = in[i];
    }
    p = e + 1;
  }
  return n;
}

}  // extern "C"
