// Build settings of the job module (see module/CMakeLists.txt).
#ifndef TELV_MODULE_SETTINGS_H
#define TELV_MODULE_SETTINGS_H

namespace telv::module {

// Directory of the account files ("/etc/dedovav/account" when installed).
const char *account_dir();
// User the print system runs filters as ("lp" by default).
const char *filter_user();

}  // namespace telv::module

#endif
