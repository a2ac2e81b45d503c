// Writing the account files: a queue's line of the status file (root only)
// and a queue's section of the running user's file.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/account-format.h"
#include "common/base64.h"
#include "panel/model/model-private.h"
#include "panel/submit/account-file-write.h"
#include "panel/submit/submit-private.h"

using namespace telv::panel;
using telv::account::wipe;

namespace {

// Each save reads the whole account file, rebuilds its text in memory with one queue's entry
// exchanged, and hands the result to replace_file. A read that ends in kRefused stops the save
// before anything is written, while a missing file counts as empty. save_account_status works on
// single lines of the shared status file; save_account_conf works on a tagged section of the
// running user's file and wipes its text buffers as it goes. The Base64 and path helpers are also
// exported with C linkage and return heap strings through the same allocation scheme.
constexpr std::size_t kMaxPath = 255;
constexpr const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters; a rest of one byte ends in "==", a rest of two in "=". "ab"
// gives v = 0x616200, the indexes 24, 22 and 8, and so "YWI=".
std::string base64_encode(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    // Without the casts to unsigned char, a byte from 0x80 up could be negative, and its sign bits
    // would spoil the other bytes in v.
    unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                 static_cast<unsigned char>(in[i + 1]) << 8 | static_cast<unsigned char>(in[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The name of the running user's file: the password database's name of
// the real user id ("root" for the superuser); "" when there is none.
std::string running_user() {
  if (getuid() == 0) return "root";
  return current_user_name();
}

// For queue "lp1" and word "ON" this is <lp1>ON</lp1>, without the line end, which callers add.
std::string status_line(std::string_view queue, const char *word) {
  return "<" + std::string(queue) + ">" + word + "</" + std::string(queue) + ">";
}

// The whole line is compared, so "lp" never matches a line of "lp1", and a line with another word
// or extra blanks is not taken for this queue's.
bool counts_for(const std::string &line, std::string_view queue) {
  for (const char *word : {"ON", "U_ON", "OFF"})
    if (line == status_line(queue, word)) return true;
  return false;
}

// The key lines of a section, in the order a new section writes them.
enum Key { S_ID, S_PASSWORD, U_ID, U_PASSWORD, ID, PASSWORD, KEY_COUNT };
// Indexed by Key, so the order here must stay that of the enum.
constexpr const char *kKeyPrefix[KEY_COUNT] = {
    "s_id=", "s_password=", "u_id=", "u_password=", "id=", "password="};

// The prefix must start the line: "s_id=x" gives S_ID and not ID, and an indented key gives -1. A
// line shorter than the prefix just fails to match.
int key_of(const std::string &line) {
  for (int k = 0; k < KEY_COUNT; ++k)
    if (line.compare(0, std::strlen(kKeyPrefix[k]), kKeyPrefix[k]) == 0) return k;
  return -1;
}

// The new section's values; a missing pair is not written.
struct NewValues {
  // The S_ and U_ values are held in Base64, ID and PASSWORD as plain text.
  std::optional<std::string> value[KEY_COUNT];
  // Runs on every way out of save_account_conf, so the credentials are wiped on failure too.
  ~NewValues() {
    for (auto &v : value)
      if (v) wipe(&*v);
  }
};

// Adds the keys that the section did not have yet. The flags in `written` belong to the caller, so
// a key already replaced in place, or added by an earlier call, is not written twice.
void write_missing(const NewValues &values, bool written[KEY_COUNT], std::string *out) {
  for (int k = 0; k < KEY_COUNT; ++k) {
    if (written[k] || !values.value[k]) continue;
    *out += kKeyPrefix[k] + *values.value[k] + "\n";
    written[k] = true;
  }
}

// The user file with the queue's section replaced (or removed).
std::string rewrite_user_file(const std::vector<std::string> &lines, std::string_view queue,
                              const NewValues &values, bool remove) {
  const std::string open = "<" + std::string(queue) + ">";
  const std::string close = "</" + std::string(queue) + ">";
  std::string out;
  // Kept for the whole file and not reset per section: if the queue has a second section, its key
  // lines are dropped, since the first one already took the values.
  bool written[KEY_COUNT] = {};
  bool inside = false, found = false;
  for (const std::string &line : lines) {
    if (!inside && line == open) {
      inside = found = true;
      if (!remove) out += line + "\n";
      continue;
    }
    if (inside && line == close) {
      inside = false;
      if (!remove) {
        write_missing(values, written, &out);
        out += line + "\n";
      }
      continue;
    }
    // Keys count only inside this queue's section, so the equally named lines of other queues pass
    // through unchanged.
    int key = inside ? key_of(line) : -1;
    if (key >= 0) {
      // The first line of a key is replaced where it stands. Repeats of it are dropped, and so is
      // a key without a new value, which means that saving without a pair deletes the stored one.
      if (!remove && values.value[key] && !written[key]) {
        out += kKeyPrefix[key] + *values.value[key] + "\n";
        written[key] = true;
      }
      continue;
    }
    out += line + "\n";
  }
  // A section left open at the end of the file is closed, so that no
  // credential is lost.
  if (inside && !remove) {
    write_missing(values, written, &out);
    out += close + "\n";
  }
  // A queue that is new to the file gets its section at the end; with a missing file this section
  // is the whole content.
  if (!found && !remove) {
    out += open + "\n";
    write_missing(values, written, &out);
    out += close + "\n";
  }
  return out;
}

// Null means "not given" and passes.
bool valid(const char *s) {
  return !s || account_value_valid(s);
}

}  // namespace

namespace telv::panel {

// The files are read line by line, so a line break inside a value would start a line of its own.
// An empty value passes.
bool account_value_valid(std::string_view value) {
  return value.find_first_of("\r\n\xff") == std::string_view::npos;
}

}  // namespace telv::panel

extern "C" {

// Encodes up to the terminating zero. The length set in out_length leaves out the terminator.
TELV_EXPORT int util_encodeBase64(const char *text, char **out, int *out_length) {
  if (!text || !out) return -1;
  std::string encoded = base64_encode(text);
  *out = dup_text(encoded);
  if (!*out) return -1;
  if (out_length) *out_length = static_cast<int>(encoded.size());
  return 0;
}

// Decoded data may hold zero bytes, so out_length gives its real size; the added terminator is not
// counted. The caller frees the result. When the text does not decode, *out is left untouched.
TELV_EXPORT int util_decodeBase64(const char *text, char **out, int *out_length) {
  if (!text || !out) return -1;
  std::string decoded;
  if (!telv::account::base64_decode(text, &decoded)) return -1;
  *out = static_cast<char *>(std::malloc(decoded.size() + 1));
  if (!*out) {
    wipe(&decoded);
    return -1;
  }
  std::memcpy(*out, decoded.data(), decoded.size());
  (*out)[decoded.size()] = '\0';
  if (out_length) *out_length = static_cast<int>(decoded.size());
  wipe(&decoded);
  return 0;
}

// Kinds 1 and 2 name a file directly in the account directory; 3 and 4 put the user's name
// straight before `name`, so "bob" and ".conf" give "bob.conf". The odd kinds also require that
// the path exists; lstat accepts a link even when its target is gone.
TELV_EXPORT char *make_file_path(int kind, const char *user, const char *name) {
  if (!name || kind < 1 || kind > 4) return nullptr;
  std::string path = std::string(account_dir()) + "/";
  if (kind >= 3) {
    const char *who = user ? user : "root";
    if (!telv::account::account_user_name_valid(who)) return nullptr;
    path += who;
  }
  path += name;
  if (path.size() > kMaxPath) return nullptr;
  struct stat st {};
  if ((kind == 1 || kind == 3) && lstat(path.c_str(), &st) != 0) return nullptr;
  return dup_text(path);
}

// Returns 0 on success and 1 on failure. Status 1 is written as ON, 2 as U_ON and any other number
// as OFF.
TELV_EXPORT int save_account_status(const char *queue, int status) {
  // The status file is shared by every user: only the superuser writes it.
  if (!queue || !*queue || getuid() != 0 || geteuid() != 0 || !account_value_valid(queue)) return 1;
  const char *word = status == 1 ? "ON" : status == 2 ? "U_ON" : "OFF";
  std::string old;
  ReadResult read = read_owned_file(std::string(account_dir()) + "/status", 0, &old);
  if (read == ReadResult::kRefused) return 1;
  std::string out;
  bool replaced = false;
  for (const std::string &line : telv::account::split_account_lines(old)) {
    // Every line of the queue is rewritten, so if the file held both ON and OFF for it, they agree
    // afterwards.
    if (counts_for(line, queue)) {
      out += status_line(queue, word) + "\n";
      replaced = true;
    } else {
      out += line + "\n";
    }
  }
  if (!replaced) out += status_line(queue, word) + "\n";
  return replace_file(account_dir(), "status", out, 0644) ? 0 : 1;
}

TELV_EXPORT int save_account_conf(const char *queue, const char *user, const char *dept_id,
                                  const char *dept_passwd, const char *auth_id,
                                  const char *auth_passwd, const char *secured_id,
                                  const char *secured_passwd, int remove) {
  // Only the running user's own file is written, whatever name is passed.
  std::string me = running_user();
  // The null test on `user` has to come before the comparison, which would read through the
  // pointer.
  if (!queue || !*queue || !user || me.empty() || me != user ||
      !telv::account::account_user_name_valid(me))
    return 1;
  for (const char *v :
       {queue, dept_id, dept_passwd, auth_id, auth_passwd, secured_id, secured_passwd})
    if (!valid(v)) return 1;

  NewValues values;
  // A pair counts only when both halves are given; an empty string is given, a null is not.
  if (secured_id && secured_passwd) {
    values.value[S_ID] = base64_encode(secured_id);
    values.value[S_PASSWORD] = base64_encode(secured_passwd);
  }
  if (auth_id && auth_passwd) {
    values.value[U_ID] = base64_encode(auth_id);
    values.value[U_PASSWORD] = base64_encode(auth_passwd);
  }
  // These two are always set, so a null becomes an empty "id=" or "password=" line.
  values.value[ID] = dept_id ? dept_id : "";
  values.value[PASSWORD] = dept_passwd ? dept_passwd : "";

  std::string name = me + ".conf";
  std::string old;
  ReadResult read = read_owned_file(std::string(account_dir()) + "/" + name, getuid(), &old);
  // Removing from a missing file is an error, while saving to one creates it.
  if (read == ReadResult::kRefused || (read == ReadResult::kMissing && remove)) return 1;
  std::vector<std::string> lines = telv::account::split_account_lines(old);
  wipe(&old);
  std::string out = rewrite_user_file(lines, queue, values, remove != 0);
  for (std::string &l : lines) wipe(&l);
  // The file holds passwords, hence a mode that only its owner can read.
  bool ok = replace_file(account_dir(), name, out, 0600);
  wipe(&out);
  return ok ? 0 : 1;
}

// Null equals empty here. A caller that compares just one value can therefore pass null for both
// passwords, as differ in account-save.cpp does.
TELV_EXPORT int ChangedJobAccount(const char *id, const char *password, const char *old_id,
                                  const char *old_password) {
  auto differ = [](const char *a, const char *b) {
    return std::strcmp(a ? a : "", b ? b : "") != 0;
  };
  return differ(id, old_id) || differ(password, old_password) ? 1 : 0;
}

}  // extern "C"
