// Build settings of the panel library: fixed paths chosen when the library
// is built (the tests build a variant with their own directory).
#include "panel/model/model-private.h"

namespace telv::panel {

const char *account_dir() {
  return TELV_PANEL_ACCOUNT_DIR;
}

}  // namespace telv::panel
