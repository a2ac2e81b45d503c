// Build settings of the dialog controller: the folders of its data files and
// message catalogues, chosen when the library is built (tests build variants
// with folders of their own).
#include "panel/controller/paths.h"

#ifndef TELV_PANEL_DATA_DIR
#error "TELV_PANEL_DATA_DIR must be set by the build"
#endif
#ifndef TELV_PANEL_LOCALE_DIR
#error "TELV_PANEL_LOCALE_DIR must be set by the build"
#endif

namespace telv::panel {

const char *DataDir() {
  return TELV_PANEL_DATA_DIR;
}
const char *LocaleDir() {
  return TELV_PANEL_LOCALE_DIR;
}

}  // namespace telv::panel
