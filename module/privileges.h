// Set-user-id handling of the module program. The program may be installed
// set-user-id so that it can read the account files; it runs with the
// submitter's identity and raises its effective user id only around those
// reads.
#ifndef TELV_MODULE_PRIVILEGES_H
#define TELV_MODULE_PRIVILEGES_H

namespace telv::module {

// At start: the effective user id becomes the real one. The saved user id
// keeps the installed owner, so the account lookups can raise it again.
void lower_effective_uid();

// Raises the effective user id to 0 (the saved id of a set-user-id root
// installation). Returns false when that is not possible.
bool raise_effective_uid();

// Sets the real, effective and saved user ids to the real user id, so that
// the privileges can never be raised again. Called after the account lookups.
void drop_privileges_for_good();

}  // namespace telv::module

#endif
