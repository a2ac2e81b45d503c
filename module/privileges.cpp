// Set-user-id handling of the module program.
#include "module/privileges.h"

#include <unistd.h>

namespace telv::module {

int drop_privileges_for_good(const IdCalls &calls) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  // Groups first: once the user id is dropped, the group ids can no longer
  // be changed.
  if (calls.set_gids(gid, gid, gid) != 0 || calls.set_uids(uid, uid, uid) != 0) return -1;
  uid_t ru, eu, su;
  gid_t rg, eg, sg;
  if (getresuid(&ru, &eu, &su) != 0 || getresgid(&rg, &eg, &sg) != 0) return -1;
  if (ru != uid || eu != uid || su != uid || rg != gid || eg != gid || sg != gid) return -1;
  return 0;
}

int drop_privileges_for_good() {
  return drop_privileges_for_good(IdCalls{setresgid, setresuid});
}

}  // namespace telv::module
