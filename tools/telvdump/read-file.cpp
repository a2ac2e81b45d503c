/*
 * Reading a whole input file (or standard input) for the decoding tools.
 */
#include <cstdio>
#include <cstring>

#include "tools/telvdump/telvdump.h"

namespace telvdump {

bool read_file(const char *path, std::vector<uint8_t> &out) {
  FILE *f = strcmp(path, "-") == 0 ? stdin : fopen(path, "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  const bool ok = !ferror(f);
  if (f != stdin) fclose(f);
  return ok;
}

}  // namespace telvdump
