// Reading and replacing one account file with the checks that a shared,
// world-writable sticky directory needs.
#ifndef TELV_PANEL_SUBMIT_ACCOUNT_FILE_WRITE_H
#define TELV_PANEL_SUBMIT_ACCOUNT_FILE_WRITE_H

#include <sys/types.h>

#include <string>
#include <string_view>

namespace telv::panel {

enum class ReadResult { kRead, kMissing, kRefused };

// Reads `path` when it is a regular file (not a link) owned by `owner`.
// kMissing when there is no such file; kRefused when it is something else
// or cannot be read.
ReadResult read_owned_file(const std::string &path, uid_t owner, std::string *content);

// Makes dir/name hold `content` with `mode`, through a new file that is
// renamed over the old one. False when anything failed; the old file is
// then unchanged and no new file is left behind.
bool replace_file(const std::string &dir, const std::string &name, std::string_view content,
                  mode_t mode);

}  // namespace telv::panel

#endif
