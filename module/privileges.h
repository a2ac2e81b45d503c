// Set-user-id handling of the module program. The program may be installed
// set-user-id so that it can read the account files; it runs with the
// submitter's identity; the account lookups raise the effective user id only
// around their reads and then drop every id for good (module/account.cpp).
#ifndef TELV_MODULE_PRIVILEGES_H
#define TELV_MODULE_PRIVILEGES_H

namespace telv::module {

// At start: the effective user id becomes the real one. The saved user id
// keeps the installed owner, so the account lookups can raise it again.
void lower_effective_uid();

}  // namespace telv::module

#endif
