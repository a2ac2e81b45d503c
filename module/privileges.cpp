// Set-user-id handling of the module program.
#include "module/privileges.h"

#include <unistd.h>

namespace telv::module {

void lower_effective_uid() {
  // Leaves the real id unchanged and makes it the effective id; because the
  // new effective id equals the real id, the saved id stays as it was.
  (void)::setreuid(static_cast<uid_t>(-1), ::getuid());
}

bool raise_effective_uid() {
  return ::seteuid(0) == 0;
}

void drop_privileges_for_good() {
  uid_t real = ::getuid();
  (void)::setresuid(real, real, real);
}

}  // namespace telv::module
