// The module's attribute-string reader.
#include "module/attr-parser.h"

#include <cstdlib>
#include <cstring>

#include "module/option-store.h"

namespace telv::module {

namespace {

// Reads a job's attribute string, a run of key=value entries split by semicolons, into the
// caller's option list. It makes one pass over the whole string for the unit settings, then walks
// it entry by entry. Each entry is cut out, noted as secret if its key says so, then renamed or
// converted to millimetres as needed and appended. The secret ranges are offsets into the original
// string, so masking must be given that same string.
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// Keys whose values may contain ";": their length comes with the string in
// a companion entry "<key>Len=<n>".
struct CountedKey {
  std::string_view key;
  const char *count_key;
};
constexpr CountedKey kCountedKeys[] = {
    {"QXUsrName", "QXUsrNameLen"},
    {"QXDocName", "QXDocNameLen"},
    {"QXJobNote", "QXJobNoteLen"},
    {"QXJobDetails", "QXJobDetailsLen"},
};

// The US-unit facts of one attribute string.
struct UnitContext {
  bool us_units = false;
  bool trims_unlimited = false;
};

size_t skip_blanks(std::string_view text, size_t pos) {
  while (pos < text.size() && kWhiteSpace.find(text[pos]) != std::string_view::npos) ++pos;
  return pos;
}

// Runs over the string before any entry is stored, so a unit setting placed last still governs
// lengths that come before it.
UnitContext scan_units(std::string_view text) {
  UnitContext units;
  size_t found = text.find("QXUSType");
  if (found != std::string_view::npos) {
    size_t eq = text.find('=', found);
    if (eq != std::string_view::npos) {
      std::string_view rest = text.substr(skip_blanks(text, eq + 1));
      units.us_units = rest.size() >= 4 && equals_nocase(rest.substr(0, 4), "True");
    }
  }
  found = text.find("QXModelMethod2");
  if (found != std::string_view::npos) {
    size_t eq = text.find('=', found);
    if (eq != std::string_view::npos) {
      size_t end = text.find(';', eq + 1);
      std::string number(text.substr(eq + 1, end == std::string_view::npos ? end : end - eq - 1));
      // Only bit 0x20 matters: a QXModelMethod2 of 48 (32 + 16) sets the flag, 16 does not.
      units.trims_unlimited = (decimal_value(number) & 0x20) != 0;
    }
  }
  return units;
}

// The announced length of a counted value, or -1 when the string has none.
long counted_length(std::string_view whole, std::string_view key) {
  for (const auto &counted : kCountedKeys) {
    if (counted.key != key) continue;
    size_t found = whole.find(counted.count_key);
    if (found == std::string_view::npos) return -1;
    size_t number = found + std::strlen(counted.count_key) + 1;
    if (number >= whole.size()) return 0;
    long n = decimal_value(std::string(whole.substr(number, 24)));
    return n < 0 ? 0 : n;
  }
  return -1;
}

// Renaming comes before the unit conversion, which therefore sees the new key. A MediaSize without
// a matching page size is dropped.
void store_entry(option_list **head, std::string key, std::string value, int16_t mode,
                 const UnitContext &units) {
  if (mode == OPTION_MODE_UPDF) {
    if (key == "MediaSize") {
      const char *page_size = module_page_size_for_media(value);
      if (page_size == nullptr) return;
      key = "PageSize";
      value = page_size;
    } else if (key == "MediaPageRotation") {
      key = "Orientation";
    }
  }
  if (units.us_units) value = convert_us_value(key, value, units.trims_unlimited);
  option_list_add(head, key.c_str(), value.c_str(), mode);
}

}  // namespace

bool is_secret_key(std::string_view key) {
  static constexpr std::string_view kMarks[] = {"password", "passwd", "pin", "secret"};
  for (std::string_view mark : kMarks) {
    // Adding on the left keeps the test right for keys shorter than the mark, where an unsigned
    // subtraction would wrap.
    for (size_t i = 0; i + mark.size() <= key.size(); ++i) {
      if (equals_nocase(key.substr(i, mark.size()), mark)) return true;
    }
  }
  return false;
}

std::string mask_ranges(std::string_view text, const std::vector<TextRange> &secrets) {
  std::string out;
  size_t pos = 0;
  for (const auto &[first, len] : secrets) {
    // Ranges must come in ascending order; one that starts inside an already masked stretch is
    // skipped, which also keeps the length below from wrapping.
    if (first < pos || first > text.size()) continue;
    out.append(text.substr(pos, first - pos));
    out.append("********");
    pos = std::min(text.size(), first + len);
  }
  out.append(text.substr(pos));
  return out;
}

int parse_module_attributes(option_list **head, const char *text, std::vector<TextRange> *secrets) {
  if (head == nullptr || text == nullptr) return -1;
  const std::string_view whole(text);
  size_t pos = 0;
  int16_t mode = OPTION_MODE_UPDF;
  if (whole.starts_with("ps:")) {
    mode = OPTION_MODE_PS;
    pos = 3;
  } else if (whole.starts_with("updf:")) {
    pos = 5;
  }
  const UnitContext units = scan_units(whole.substr(pos));

  int count = 0;
  while (pos < whole.size()) {
    pos = skip_blanks(whole, pos);
    if (pos >= whole.size()) break;
    std::string_view rest = whole.substr(pos);
    // A marker in front of an entry switches the mode for that entry and the ones after it, until
    // the next marker.
    if (rest.starts_with("ps:")) {
      mode = OPTION_MODE_PS;
      pos += 3;
    } else if (rest.starts_with("updf:")) {
      mode = OPTION_MODE_UPDF;
      pos += 5;
    }
    size_t eq = whole.find('=', pos);
    if (eq == std::string_view::npos) break;  // a tail without "=" holds no entry
    std::string_view key = whole.substr(pos, eq - pos);
    size_t value_start = skip_blanks(whole, eq + 1);
    size_t value_end;
    size_t next;
    long counted = counted_length(whole, key);
    if (counted >= 0) {
      // The value is exactly the announced bytes; the byte after them ends it.
      value_end = std::min(whole.size(), value_start + static_cast<size_t>(counted));
      next = value_end < whole.size() ? value_end + 1 : value_end;
    } else {
      size_t semicolon = whole.find(';', value_start);
      value_end = semicolon == std::string_view::npos ? whole.size() : semicolon;
      next = semicolon == std::string_view::npos ? whole.size() : semicolon + 1;
    }
    if (secrets != nullptr && is_secret_key(key)) {
      secrets->emplace_back(value_start, value_end - value_start);
    }
    store_entry(head, std::string(key),
                std::string(whole.substr(value_start, value_end - value_start)), mode, units);
    // Counts entries read, including those store_entry drops, so the list can be shorter than the
    // result.
    ++count;
    pos = next;
  }
  return count;
}

}  // namespace telv::module
