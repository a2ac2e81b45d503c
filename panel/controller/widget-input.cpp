// Input checks of entries and text views: length limits counted in bytes
// (entries) or in display width (text views, two per non-ASCII character),
// cut on character boundaries, and numeric entries that keep digits only.
#include <cstdio>
#include <cstring>
#include <string>

#include "panel/controller/controller-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

using namespace telv::panel;

namespace {

// Length in bytes of the character that starts with `lead`.
size_t CharBytes(unsigned char lead) {
  if ((lead & 0xC0) != 0xC0) return 1;  // ASCII, or a stray continuation byte
  if ((lead & 0x20) == 0) return 2;
  if ((lead & 0x10) == 0) return 3;
  return 4;
}

struct Walk {
  size_t kept = 0;         // bytes that fit
  bool non_ascii = false;  // the kept part has bytes with the top bit set
};

// Walks `text` while the count stays within `limit` (0 or less: no limit).
// `wide` counts every non-ASCII character as 2, else as its byte length.
Walk WalkText(const std::string &text, int limit, bool wide) {
  Walk walk;
  long count = 0;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t bytes = CharBytes(lead);
    if (i + bytes > text.size()) bytes = text.size() - i;  // a cut-off sequence
    long weight = lead < 0x80 ? 1 : (wide ? 2 : static_cast<long>(bytes));
    if (limit > 0 && count + weight > limit) break;
    if (lead >= 0x80) walk.non_ascii = true;
    count += weight;
    i += bytes;
  }
  walk.kept = i;
  return walk;
}

void ReportInvalid(const char *entry) {
  static const struct {
    const char *entry;
    const char *message;
  } kMessages[] = {{"PassWd_entry", "PassWord(Secured Print) is invalid value\n"},
                   {"JobAccountID_entry", "ID(JobAccount) is invalid value\n"},
                   {"JobAccountPassWD_entry", "PassWord(JobAccount) is invalid value\n"}};
  for (const auto &row : kMessages)
    if (std::strcmp(row.entry, entry) == 0) std::fputs(row.message, stderr);
}

}  // namespace

extern "C" {

void CheckEnter(const char *entry_name, const char *numeric, int max_length) {
  const char *current = GetTextEntry(entry_name);
  if (current == nullptr) return;
  std::string text = current;
  Walk walk = WalkText(text, max_length, false);
  std::string kept = text.substr(0, walk.kept);
  if (g_strcmp0(numeric, "True") == 0) {
    if (walk.non_ascii) {
      ReportInvalid(entry_name);
    } else {
      // Every non-digit goes, also from the middle of a pasted text.
      std::string digits;
      for (char c : kept)
        if (g_ascii_isdigit(c)) digits += c;
      kept = digits;
    }
  }
  if (kept == text) return;
  SetTextEntry(entry_name, kept.c_str());
  SetCursolPosition(entry_name, -1);
}

void CheckDigit(const char *entry_name) {
  const char *current = GetTextEntry(entry_name);
  if (current == nullptr) return;
  std::string text = current;
  std::string digits;
  for (char c : text)
    if (g_ascii_isdigit(c)) digits += c;
  if (digits != text) SetTextEntry(entry_name, digits.c_str());
  SetCursolPosition(entry_name, -1);
}

void CheckTextView(const char *view_name, int max_length) {
  GCharPtr current(GetTextofTextView(view_name));
  if (!current) return;
  std::string text = current.get();
  Walk walk = WalkText(text, max_length, true);
  if (walk.kept < text.size())
    SetTextofTextView(view_name, text.c_str(), static_cast<int>(walk.kept));
}

}  // extern "C"
