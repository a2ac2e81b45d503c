// Internal parts of job submission: the argument vectors of lpr and
// lpoptions, the child process that runs them, and the account files.
#ifndef TELV_PANEL_SUBMIT_PRIVATE_H
#define TELV_PANEL_SUBMIT_PRIVATE_H

#include <string>
#include <string_view>
#include <vector>

#include "panel/uictltelvr.h"

namespace telv::panel {

// The argument vector of one run of lpr or lpoptions. It grows as needed.
// Options are added as the two arguments "-o" and name=value, the value
// written so that CUPS parses it back as exactly one option with exactly
// this value. A value with a control character cannot be written that way;
// it is refused and the vector is marked as failed, so that it is never run.
class ArgVector {
 public:
  // Adds one argument as it is.
  void add(std::string arg);
  // "-o" and name=value (value quoted as needed); a null value sends the
  // name alone.
  void add_option(std::string_view name, const char *value);
  void add_int(std::string_view name, long long value);
  // The number with six decimals, always with a "." (C locale).
  void add_double(std::string_view name, double value);
  // A list whose elements are joined by "_", sent in pieces of at most
  // 121 - length(name) characters under name, name_1, name_2, ...
  void add_array(std::string_view name, const char *value);

  bool ok() const { return ok_; }
  const std::vector<std::string> &args() const { return args_; }

 private:
  std::vector<std::string> args_;
  bool ok_ = true;
};

// The name=value text of one option as CUPS parses "-o" arguments: the value
// is enclosed in double quotes, with backslashes before quotes and
// backslashes, when it holds a space, a quote, a backslash or a brace.
// False when the value holds a control character.
bool option_text(std::string_view name, std::string_view value, std::string *out);

// Runs `path` with `args` (args[0] is the program name) in a child process:
// execv without a shell, no descriptors but the standard three, signals at
// their defaults. Waits for it. 0 when it ended with status 0, else -1.
int run_program(const char *path, const std::vector<std::string> &args);

// The CUPS options of the store (the common set, job sheets and the set of
// the chosen filter). `color` sends colour-only options; `for_defaults`
// selects what is stored rather than printed.
void make_cups_param(KelpanData *store, ArgVector *argv, bool color, bool for_defaults);
// The PPD and device options of the store.
void make_ppd_param(KelpanData *store, ArgVector *argv);
// The whole vector: lpr (print) or lpoptions (store defaults).
void make_lpr_param(KelpanData *store, ArgVector *argv, bool print);

// Result of writing the account settings before a print or a store.
enum class AccountSave { kSaved, kNothing, kFailed };
AccountSave save_job_account(KelpanData *store);

// True when a value may go into an account file: no CR, LF or 0xFF byte.
bool account_value_valid(std::string_view value);

}  // namespace telv::panel

#endif
