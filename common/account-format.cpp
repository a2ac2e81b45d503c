// The text format of the account files: lines, Base64, the status line and
// a queue's section of a user file.
#include "common/account-format.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/base64.h"

namespace telv::account {

namespace {

// Account files are a few lines; anything bigger is not read past this.
constexpr std::size_t kMaxFileSize = 1 << 20;
// Longest Base64 text of a credential line that is decoded.
constexpr std::size_t kMaxBase64 = 512;

// Copies a decoded credential into `out` up to its first zero byte.
void assign_decoded(std::string_view base64, std::string *out) {
  // Cutting at 512 characters keeps whole groups of four, so an over-long value without newlines
  // still passes the length check and yields at most 384 bytes. If decoding fails, `out` keeps
  // what it held.
  std::string decoded;
  if (!base64_decode(base64.substr(0, kMaxBase64), &decoded)) return;
  wipe(out);
  out->assign(decoded.c_str());
  wipe(&decoded);
}

// Keys of a user file section and the entry field each one fills.
struct KeyRow {
  // Matched against the very start of a line, so "u_id=" is never taken for "id=" and the order of
  // the rows does not matter. The destructor of AccountEntry walks the same table: a credential
  // field without a row here would not be wiped.
  const char *key;
  std::string AccountEntry::*field;
  bool base64;
};
constexpr KeyRow kKeys[] = {
    {"u_id=", &AccountEntry::auth_user, true},
    {"u_password=", &AccountEntry::auth_password, true},
    {"s_id=", &AccountEntry::secured_user, true},
    {"s_password=", &AccountEntry::secured_password, true},
    {"id=", &AccountEntry::dept_id, false},
    {"password=", &AccountEntry::dept_password, false},
};

}  // namespace

void wipe(std::string *s) {
  // A plain memset just before the string is cleared could be optimised away; explicit_bzero is
  // not.
  if (!s->empty()) explicit_bzero(s->data(), s->size());
  s->clear();
}

AccountEntry::~AccountEntry() {
  for (const KeyRow &row : kKeys) wipe(&(this->*row.field));
}

std::string read_account_content(int fd) {
  std::string content;
  char buffer[4096];
  // The limit is tested before each read, so short reads can carry the result past it by less than
  // one buffer. A read error ends the loop like end of file, and the caller gets what was read so
  // far.
  while (content.size() < kMaxFileSize) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  explicit_bzero(buffer, sizeof buffer);
  return content;
}

std::vector<std::string> split_account_lines(std::string_view content) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < content.size()) {
    char c = content[i++];
    bool lf_or_cr = (c == '\n' || c == '\r');
    if (!lf_or_cr && c != '\xFF') {
      line.push_back(c);
      continue;
    }
    lines.push_back(std::move(line));
    line.clear();
    // Byte 0xFF ends the line and swallows the byte after it, whatever that is. Two adjacent CR or
    // LF characters count as one line end, so "a\n\nb" gives "a" and "b" with no empty line
    // between.
    if (c == '\xFF') {
      if (i < content.size()) ++i;
    } else if (i < content.size() && (content[i] == '\n' || content[i] == '\r')) {
      ++i;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool base64_decode(std::string_view text, std::string *out) {
  std::size_t length = 0;
  for (char c : text)
    if (c != '\n') ++length;
  if (length % 4 != 0) return false;
  std::string decoded;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    int v = telv::base64_value(c);
    if (v < 0) continue;
    // At most 6 bits are left over when 6 more arrive, so 16 bits are enough. Four values bring
    // the count to 6, 12, 10 and 8, giving three bytes; bits left at the end are dropped.
    bits = ((bits << 6) | static_cast<unsigned>(v)) & 0xFFFFu;
    count += 6;
    if (count >= 8) {
      count -= 8;
      decoded.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  *out = std::move(decoded);
  return true;
}

bool account_user_name_valid(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

int parse_account_status(const std::vector<std::string> &lines, std::string_view queue) {
  struct StatusRow {
    const char *word;
    int mode;
  };
  static constexpr StatusRow kStatus[] = {
      {"ON", ACCOUNT_DEPARTMENT}, {"U_ON", ACCOUNT_USER_AUTH}, {"OFF", ACCOUNT_NONE}};
  std::string open_tag = "<" + std::string(queue) + ">";
  std::string close_tag = "</" + std::string(queue) + ">";
  for (const std::string &line : lines) {
    if (line.empty() || line[0] != '<') continue;
    // The whole line must match, as in "<lp>U_ON</lp>" for queue "lp"; the first match wins.
    for (const StatusRow &row : kStatus)
      if (line == open_tag + row.word + close_tag) return row.mode;
  }
  return ACCOUNT_NONE;
}

bool parse_account_section(const std::vector<std::string> &lines, std::string_view queue,
                           std::size_t max_plain, AccountEntry *entry) {
  std::string open_tag = "<" + std::string(queue) + ">";
  std::string close_tag = "</" + std::string(queue) + ">";
  bool found = false;
  // Only the first section of the queue is read. Without a closing tag it runs to the last line,
  // and a repeated plain key overwrites the earlier value.
  for (const std::string &line : lines) {
    if (!found) {
      found = (line == open_tag);
    } else if (line == close_tag) {
      break;
    } else {
      for (const KeyRow &row : kKeys) {
        if (line.compare(0, std::strlen(row.key), row.key) != 0) continue;
        std::string_view rest = std::string_view(line).substr(std::strlen(row.key));
        std::string &field = entry->*row.field;
        if (row.base64) {
          assign_decoded(rest, &field);
        } else {
          wipe(&field);
          field.assign(rest.substr(0, max_plain));
        }
        break;
      }
    }
  }
  return found;
}

}  // namespace telv::account
