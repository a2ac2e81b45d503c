// Paths of the programs the module client starts (build settings).
#ifndef TELV_DRIVER_MODULE_PATHS_H
#define TELV_DRIVER_MODULE_PATHS_H

namespace telv {

// Full path of the job module program ("/usr/bin/qxpkmoduletelvr" when installed).
const char *module_program_path();
// Full path of the bidirectional program ("/usr/bin/qxpkbidir" when installed).
const char *bidi_program_path();

}  // namespace telv

#endif
