// Set-user-id handling of the module program. The program is installed
// set-user-id root so that it can read the account files, which only root
// may read. It reads what it may need of them at start, before any input,
// and then sets every user and group id to the caller's for good: nothing it
// parses afterwards runs with a privilege the caller does not have.
#ifndef TELV_MODULE_PRIVILEGES_H
#define TELV_MODULE_PRIVILEGES_H

#include <sys/types.h>

namespace telv::module {

// The calls that change the ids; a test may replace them to make them fail.
struct IdCalls {
  int (*set_gids)(gid_t, gid_t, gid_t);
  int (*set_uids)(uid_t, uid_t, uid_t);
};

// Sets real, effective and saved group and user ids to the real ones and
// checks, by reading them back, that no other id is left. 0 on success, -1
// otherwise: the caller must then end without writing anything.
int drop_privileges_for_good(const IdCalls &calls);
int drop_privileges_for_good();

}  // namespace telv::module

#endif
