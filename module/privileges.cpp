// Set-user-id handling of the module program.
#include "module/privileges.h"

#include <unistd.h>

namespace telv::module {

void lower_effective_uid() {
  // Leaves the real id unchanged and makes it the effective id; because the
  // new effective id equals the real id, the saved id stays as it was.
  (void)::setreuid(static_cast<uid_t>(-1), ::getuid());
}

}  // namespace telv::module
