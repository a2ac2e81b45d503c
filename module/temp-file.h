// Files of the module in the temporary directory ($TMPDIR, else /tmp; the C
// library drops $TMPDIR for a set-user-id program): the collation file, the
// debug copy of the output and the option-list log.
#ifndef TELV_MODULE_TEMP_FILE_H
#define TELV_MODULE_TEMP_FILE_H

#include <sys/types.h>

#include <string>

namespace telv::module {

// The temporary directory: $TMPDIR when set and not empty, else "/tmp".
std::string temp_dir();

// Creates `name` in the temporary directory with `access` (O_RDWR or
// O_WRONLY) and `mode`. The names are predictable and the directory is
// shared, so an existing file or link is never opened: the result is then -1,
// as it is on any other failure. On success `path` receives the full name.
int create_temp_file(const std::string &name, int access, mode_t mode, std::string *path);

// Creates a file without a name in the temporary directory, read-write for
// the owner only (O_TMPFILE; where the file system lacks it, a mkstemp name
// that is removed at once). Nobody can open, replace or plant it, and it
// vanishes with the descriptor. Returns the descriptor, or -1.
int create_anonymous_temp_file();

}  // namespace telv::module

#endif
