// Error lines of the module client on the standard error stream.
#include <cstdarg>
#include <cstdio>

#include "driver/client.h"

extern "C" {

void ErrorPrint(const char *format, ...) {
  if (format == nullptr) return;
  va_list ap;
  va_start(ap, format);
  // Locked, so that the line is not split by another thread's output.
  flockfile(stderr);
  std::fputs("ERROR: ", stderr);
  // The analyser misreads va_start under the compile database's flags.
  std::vfprintf(stderr, format, ap);  // NOLINT(clang-analyzer-valist.Uninitialized)
  std::fputc('\n', stderr);
  funlockfile(stderr);
  va_end(ap);
}

}  // extern "C"
