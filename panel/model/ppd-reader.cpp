// The PPD reader's first pass: option groups between *OpenUI and *CloseUI
// with their default and choice lines; every other line goes to the device
// keyword table (ppd-device.cpp). Lines of any length are read whole.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// True when `c` ends a keyword: the keyword matched as a whole word.
bool ends_keyword(std::string_view rest) {
  return rest.empty() || !(std::isalnum(static_cast<unsigned char>(rest[0])) || rest[0] == '_' ||
                           rest[0] == '-' || rest[0] == '.');
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The known keyword of `name` (any case), in the table's spelling.
const char *known_keyword(std::string_view name) {
  static const std::unordered_map<std::string, const char *> table = [] {
    std::unordered_map<std::string, const char *> t;
    for (int i = 0; items_table[i]; ++i) t.emplace(lower(items_table[i]), items_table[i]);
    return t;
  }();
  auto it = table.find(lower(name));
  return it == table.end() ? nullptr : it->second;
}

UIItemsList *new_item() {
  return static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
}

// Opens an item from an *OpenUI line. Returns the item, or nullptr when the
// keyword is not known (the group's lines are then device lines).
UIItemsList *open_item(PPDOptions *record, std::string_view line, int *count) {
  std::string_view rest = line.substr(7);
  std::size_t i = 0;
  while (i < rest.size() && !std::isalpha(static_cast<unsigned char>(rest[i]))) ++i;
  std::size_t start = i;
  while (i < rest.size() && std::isalpha(static_cast<unsigned char>(rest[i])) && i - start < 127)
    ++i;
  const char *keyword = known_keyword(rest.substr(start, i - start));
  if (!keyword) return nullptr;
  rest.remove_prefix(i);

  UIItemsList *item;
  if (*count == 0) {
    item = record->items_list;
  } else {
    item = new_item();
    if (!item) return nullptr;
    UIItemsList *last = record->items_list;
    while (last->next) last = last->next;
    last->next = item;
  }
  item->name = dup_text(keyword);
  // Translation text: after "/" up to ":" or the line end.
  std::size_t colon = rest.find(':');
  std::size_t slash = rest.find('/');
  if (slash != std::string_view::npos && (colon == std::string_view::npos || slash < colon)) {
    std::string_view text = rest.substr(
        slash + 1, colon == std::string_view::npos ? std::string_view::npos : colon - slash - 1);
    std::size_t cr = text.find('\r');
    if (cr != std::string_view::npos) text = text.substr(0, cr);
    item->string = dup_text(text);
  }
  std::string_view type_text =
      colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
  if (type_text.find("PickOne") != std::string_view::npos)
    item->type = UI_TYPE_PICKONE;
  else if (type_text.find("PickMany") != std::string_view::npos)
    item->type = UI_TYPE_PICKMANY;
  else if (type_text.find("Boolean") != std::string_view::npos)
    item->type = UI_TYPE_BOOLEAN;
  ++*count;
  return item;
}

// Appends a choice to an item.
UIOptionList *append_choice(UIItemsList *item, std::string_view key, std::string_view text) {
  auto *choice = static_cast<UIOptionList *>(std::calloc(1, sizeof(UIOptionList)));
  if (!choice) return nullptr;
  choice->key = dup_text(key);
  choice->text = dup_text(text);
  if (!choice->key || !choice->text) {
    std::free(choice->key);
    std::free(choice->text);
    std::free(choice);
    return nullptr;
  }
  UIOptionList **tail = &item->opt_lists;
  while (*tail) tail = &(*tail)->next;
  *tail = choice;
  ++item->num_options;
  return choice;
}

// A choice line "*Key choice/Text: ..." after the item's keyword.
void read_choice(UIItemsList *item, std::string_view rest) {
  std::string key;
  std::size_t i = 0;
  for (; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '/' || c == ':') break;
    if (is_blank(c) || c == '\r') continue;
    key += c;
  }
  // The translation text runs to the colon that starts the value. Inch
  // marks and slashes are part of it ("2.00x1.00\"", "CD/DVD Tray").
  std::string text;
  if (i < rest.size() && rest[i] == '/') {
    for (++i; i < rest.size(); ++i) {
      char c = rest[i];
      if (c == ':') break;
      if (c == '\r') continue;
      text += c;
    }
    if (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (key.empty()) return;
  append_choice(item, key, text);
}

// The value of a *Default line: blanks, tabs, CR and colons removed.
std::string default_value(std::string_view rest) {
  std::string value;
  for (char c : rest) {
    if (is_blank(c) || c == '\r' || c == ':') continue;
    if (value.size() >= 511) break;
    value += c;
  }
  return value;
}

// Handles a line inside a known group.
void read_item_line(UIItemsList *item, std::string_view line) {
  std::string_view name(item->name);
  if (starts_ci(line, "*Default")) {
    std::string_view rest = line.substr(8);
    if (starts_ci(rest, name) && ends_keyword(rest.substr(name.size()))) {
      std::string value = default_value(rest.substr(name.size()));
      set_text(&item->default_option, value.c_str());
      return;
    }
  }
  if (line.size() > 1 && line[0] == '*') {
    std::string_view rest = line.substr(1);
    if (starts_ci(rest, name) && ends_keyword(rest.substr(name.size())))
      read_choice(item, rest.substr(name.size()));
  }
}

// The placeholder item of a PPD without any known group.
void make_dummy(PPDOptions *record) {
  UIItemsList *item = record->items_list;
  item->name = dup_text("dummy");
  item->string = dup_text("dummy");
  item->type = UI_TYPE_PICKONE;
  item->default_option = dup_text("dummy");
  append_choice(item, "dummy", "dummy");
}

}  // namespace

namespace telv::panel {

int SetUIData(PPDOptions *record, const std::vector<std::string> &lines) {
  if (!record || !record->items_list) return -1;
  int count = 0;
  UIItemsList *current = nullptr;
  for (const std::string &raw : lines) {
    std::string_view line = skip_blanks(std::string_view(raw.c_str()));
    if (starts_ci(line, "*OpenUI")) {
      current = open_item(record, line, &count);
      continue;
    }
    if (line.find("*CloseUI") != std::string_view::npos) {
      current = nullptr;
      continue;
    }
    if (current) {
      read_item_line(current, line);
      continue;
    }
    if (SetPrinterData(record, std::string(line).c_str()) < 0) return -1;
  }
  if (count == 0) {
    make_dummy(record);
    count = 1;
  }
  SetCustomPageSize(record);
  record->duplex_valuetype = 0;
  if (UIItemsList *duplex = FindItemsList(record->items_list, "Duplex")) {
    for (UIOptionList *o = duplex->opt_lists; o; o = o->next) {
      if (equal_ci(o->key, "True")) {
        record->duplex_valuetype = 1;
        break;
      }
      if (equal_ci(o->key, "DuplexTumble")) {
        record->duplex_valuetype = 2;
        break;
      }
    }
  }
  InitAdjustTrimm(record);
  record->items_num = count;
  return count;
}

int parse_ppd_lines(PPDOptions *record, const std::vector<std::string> &lines) {
  int count = SetUIData(record, lines);
  if (count < 0) return -1;
  if (SetUIConstData(record, lines) < 0) return -1;
  return count;
}

}  // namespace telv::panel

extern "C" {

TELV_EXPORT int ParsePPD(PPDOptions *record, const char *path) {
  if (!record) return -1;
  if (!path) {
    record->printer_type = 0;
    return 1;
  }
  std::vector<std::string> lines;
  if (!read_lines(path, &lines)) return -1;
  return parse_ppd_lines(record, lines);
}

TELV_EXPORT int AddOptionList(PPDOptions *record, const char *name, const char *choice) {
  if (!record || !name || !choice || !record->items_list) return 1;
  UIItemsList *item = FindItemsList(record->items_list, name);
  if (!item) return 1;
  return append_choice(item, choice, choice) ? 0 : 1;
}

}  // extern "C"
