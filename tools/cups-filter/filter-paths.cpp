// Build settings of the filter, compiled once per filter variant so that
// tests can build a filter that loads a driver from the build tree.
#include "tools/cups-filter/filter.h"

#ifndef TELV_GS_PATH
#define TELV_GS_PATH "/usr/bin/gs"
#endif
#ifndef TELV_PDFTOPS_PATH
#define TELV_PDFTOPS_PATH "/usr/bin/pdftops"
#endif
#ifndef TELV_DRIVER_LIBRARY
#define TELV_DRIVER_LIBRARY "/usr/lib/libmorvektelvr.so"
#endif
#ifndef TELV_ACCOUNT_DIR
#define TELV_ACCOUNT_DIR "/etc/dedovav/account"
#endif
#ifndef TELV_GS_PRELOAD
#define TELV_GS_PRELOAD ""
#endif

namespace telv::filter {

Paths default_paths() {
  return {TELV_GS_PATH, TELV_PDFTOPS_PATH, TELV_DRIVER_LIBRARY, TELV_GS_PRELOAD, TELV_ACCOUNT_DIR};
}

}  // namespace telv::filter
