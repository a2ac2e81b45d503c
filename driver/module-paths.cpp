// Where the driver finds the job module and the bidirectional program. The
// paths are build settings (see driver/CMakeLists.txt) so that test builds can
// point at programs in the build tree.
#include "driver/module-paths.h"

#ifndef TELV_MODULE_PATH
#define TELV_MODULE_PATH "/usr/bin/qxpkmoduletelvr"
#endif
#ifndef TELV_BIDI_PATH
#define TELV_BIDI_PATH "/usr/bin/qxpkbidir"
#endif

namespace telv {

const char *module_program_path() {
  return TELV_MODULE_PATH;
}
const char *bidi_program_path() {
  return TELV_BIDI_PATH;
}

}  // namespace telv
