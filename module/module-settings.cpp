// Build settings of the job module, compiled once per program variant.
#include "module/module-settings.h"

#ifndef TELV_ACCOUNT_DIR
#define TELV_ACCOUNT_DIR "/etc/dedovav/account"
#endif
#ifndef TELV_FILTER_USER
#define TELV_FILTER_USER "lp"
#endif

namespace telv::module {

const char *account_dir() {
  return TELV_ACCOUNT_DIR;
}
const char *filter_user() {
  return TELV_FILTER_USER;
}

}  // namespace telv::module
