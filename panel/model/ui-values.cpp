// Named UI values of the PPD (*%QXUIValue: and kin), the custom page size
// limits and the trim defaults taken from them.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// Keeps the named values of a PPD in a singly linked list on PPDOptions, and turns PPD lines into
// entries of it. The parsers SetUIValue, AddQXProtUIValue and SetParamCustomPageSize all store
// through AddUIValueList, which refuses a name that is already present, so the first definition
// wins. Names are compared without regard to case. SetCustomPageSize and InitAdjustTrimm work from
// the finished list, so they belong after parsing.
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

extern "C" {

TELV_EXPORT UIValueList *FindUIValueList(UIValueList *list, const char *name) {
  if (!name) return nullptr;
  for (; list; list = list->next)
    if (equal_ci(list->key, name)) return list;
  return nullptr;
}

// Returns a pointer into the list, valid only while the entry exists. kelpanGetValue hands out a
// copy instead.
TELV_EXPORT const char *GetUIValue(KelpanData *store, const char *name) {
  if (!store || !store->ppd_opt) return nullptr;
  UIValueList *v = FindUIValueList(store->ppd_opt->uivalue, name);
  return v ? v->value : nullptr;
}

// Builds text such as "A=1,B=2" in list order. Commas or equals signs inside a value are not
// escaped. The caller frees the result, which is null for an empty list.
TELV_EXPORT char *GetAllUIValue(KelpanData *store) {
  if (!store || !store->ppd_opt) return nullptr;
  std::string all;
  for (UIValueList *v = store->ppd_opt->uivalue; v; v = v->next) {
    if (!all.empty()) all += ',';
    all += v->key;
    all += '=';
    all += v->value ? v->value : "";
  }
  return all.empty() ? nullptr : dup_text(all);
}

// A null name asks for the whole list, a known name for a copy of its value, and an unknown name
// gives null. The caller frees the result.
TELV_EXPORT char *kelpanGetValue(KelpanData *store, const char *name) {
  if (!store) return nullptr;
  if (!name) return GetAllUIValue(store);
  return ToChar(GetUIValue(store, name));
}

// Returns 0 only if a new entry was added. A name already present gives 1 and keeps its old value,
// so replacing one takes DeleteUIValueList first. Entries go to the tail, which preserves the
// order of the PPD.
TELV_EXPORT int AddUIValueList(PPDOptions *record, const char *name, const char *value, int flag) {
  if (!record || !name || !value || FindUIValueList(record->uivalue, name)) return 1;
  auto *entry = static_cast<UIValueList *>(std::calloc(1, sizeof(UIValueList)));
  if (!entry) return 1;
  entry->key = dup_text(name);
  entry->value = dup_text(value);
  entry->flag = flag;
  // One of the copies may have failed; calloc left next null, so FreeUIValue releases just this
  // entry.
  if (!entry->key || !entry->value) {
    FreeUIValue(entry);
    return 1;
  }
  UIValueList **tail = &record->uivalue;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return 0;
}

TELV_EXPORT void DeleteUIValueList(PPDOptions *record, const char *name) {
  if (!record || !name) return;
  // Walks the links rather than the entries, so removing the head needs no special case. Stopping
  // at the first match is enough because AddUIValueList admits no duplicates.
  for (UIValueList **p = &record->uivalue; *p; p = &(*p)->next) {
    if (equal_ci((*p)->key, name)) {
      UIValueList *gone = *p;
      *p = gone->next;
      // FreeUIValue frees everything reachable through next, so the entry must be cut off first or
      // the rest of the list would go with it.
      gone->next = nullptr;
      FreeUIValue(gone);
      return;
    }
  }
}

TELV_EXPORT void FreeUIValue(UIValueList *list) {
  while (list) {
    UIValueList *next = list->next;
    std::free(list->key);
    std::free(list->value);
    std::free(list);
    list = next;
  }
}

// "name(value) [True]" after *%QXUIValue:; blanks, tabs and "*" dropped.
TELV_EXPORT int SetUIValue(PPDOptions *record, const char *text) {
  if (!record || !text) return 1;
  std::string name, value;
  const char *p = text;
  for (; *p && *p != '('; ++p)
    if (!is_blank(*p) && *p != '*' && name.size() < 255) name += *p;
  if (*p != '(') return 1;
  for (++p; *p && *p != ')'; ++p)
    if (!is_blank(*p) && *p != '*' && value.size() < 255) value += *p;
  if (*p != ')') return 1;
  // The search starts at the closing parenthesis, so a "True" inside the value does not count:
  // "Name(True)" gives flag 0 and "Name(5) True" gives flag 1.
  int flag = std::strstr(p, "True") ? 1 : 0;
  return AddUIValueList(record, name.c_str(), value.c_str(), flag);
}

// "*Name: "value"": the name up to ":" and the quoted value.
TELV_EXPORT int AddQXProtUIValue(PPDOptions *record, const char *line) {
  if (!record || !line) return 1;
  const char *p = *line == '*' ? line + 1 : line;
  std::string name;
  for (; *p && *p != ':'; ++p)
    if (!is_blank(*p) && name.size() < 255) name += *p;
  if (*p != ':') return 1;
  // The quotes are looked for after the colon only. Unlike in SetUIValue, blanks inside the value
  // are kept and its length is not limited.
  std::string_view rest(p);
  std::size_t open = rest.find('"');
  if (open == std::string_view::npos) return 1;
  std::size_t close = rest.find('"', open + 1);
  if (close == std::string_view::npos) return 1;
  std::string value(rest.substr(open + 1, close - open - 1));
  return AddUIValueList(record, name.c_str(), value.c_str(), 0);
}

// "Width: order unit min max" of a *ParamCustomPageSize line.
TELV_EXPORT void SetParamCustomPageSize(PPDOptions *record, const char *text) {
  if (!record || !text) return;
  std::string name;
  const char *p = text;
  for (; *p && *p != ':'; ++p)
    if (!is_blank(*p)) name += *p;
  // WidthOffset, HeightOffset and Orientation carry no size limits.
  if (*p != ':' || name.find('O') != std::string::npos) return;
  // Skipping to the first letter drops the order number. From "Width: 1 points 72 1000" the three
  // words are then unit "points", minimum "72" and maximum "1000".
  ++p;
  while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
  // Reads the next word and leaves p behind it. A carriage return ends the word and is not
  // skipped, so after it each further call returns an empty string.
  auto word = [&p]() {
    std::string w;
    while (*p && is_blank(*p)) ++p;
    for (; *p && !is_blank(*p) && *p != '\r'; ++p)
      if (w.size() < 255) w += *p;
    return w;
  };
  std::string unit = word();
  std::string min = word();
  std::string max = word();
  if (equal_ci(name, "Width")) {
    AddUIValueList(record, "QXUIMinWidth", min.c_str(), 0);
    AddUIValueList(record, "QXUIMaxWidth", max.c_str(), 0);
  } else if (equal_ci(name, "Height")) {
    AddUIValueList(record, "QXUIMinHeight", min.c_str(), 0);
    AddUIValueList(record, "QXUIMaxHeight", max.c_str(), 0);
  }
  // The Width and Height lines both bring a unit; the one read first stays, as AddUIValueList
  // turns down the second.
  AddUIValueList(record, "QXUISizeUnit", unit.c_str(), 0);
}

TELV_EXPORT void SetCustomPageSize(PPDOptions *record) {
  if (!record) return;
  // Without custom size support the limits gathered by SetParamCustomPageSize are removed again,
  // so a lookup of them finds nothing.
  if (!record->custom_size) {
    for (const char *name :
         {"QXUIMinWidth", "QXUIMaxWidth", "QXUIMinHeight", "QXUIMaxHeight", "QXUISizeUnit"})
      DeleteUIValueList(record, name);
    return;
  }
  // The width and height entries are created, starting at "0", only when AddOptionList returns 0
  // for the "Custom" choice.
  if (AddOptionList(record, "PageSize", "Custom") == 0) {
    AddUIValueList(record, "QXPaperWidth", "0", 0);
    AddUIValueList(record, "QXPaperHeight", "0", 0);
  }
  struct Bind {
    const char *item, *width, *height;
  };
  constexpr Bind kBinds[] = {
      {"QXPBindCoversheet", "QXBindCoverPaperWidth", "QXBindCoverPaperHeight"},
      {"QXPBindMainPaper", "QXBindMainPaperWidth", "QXBindMainPaperHeight"},
      {"QXPBindFinishing", "QXBindFinPaperWidth", "QXBindFinPaperHeight"},
  };
  for (const Bind &b : kBinds) {
    if (AddOptionList(record, b.item, "Custom") == 0) {
      AddUIValueList(record, b.width, "0", 0);
      AddUIValueList(record, b.height, "0", 0);
    }
  }
}

// Each field is set to 0 first, so a default missing from the PPD leaves 0 and not an earlier
// job's value.
TELV_EXPORT void InitAdjustTrimm(PPDOptions *record) {
  if (!record) return;
  auto value = [record](const char *name, double *field) {
    *field = 0.0;
    if (UIValueList *v = FindUIValueList(record->uivalue, name)) *field = parse_double_c(v->value);
  };
  value("QXUIAdjustTrimNumDefault", &record->adjust_trim_d);
  value("QXUIAdjustTrimNumDefault", &record->adjust_fore_trim_d);
  value("QXUIAdjustTopBottomTrimNumDefault", &record->adjust_top_bottom_trim_d);
  value("QXUIPBindFinForeTrimNumDefault", &record->pbind_fore_trim_d);
  value("QXUIPBindFinTopBottomTrimNumDefault", &record->pbind_top_bottom_trim_d);
}

}  // extern "C"

namespace telv::panel {

// The record must not be null. The trims come from the UI values, so the PPD has to be loaded
// before this is called.
void reset_job_values(PPDOptions *record) {
  record->gutter_value = 0;
  record->gutter_value_d = 0;
  record->startnum_value = 1;
  record->gutter_shift_num_d = 0;
  record->tab_shift_d = 12.7;
  record->insert_tab_shift_d = 12.7;
  InitAdjustTrimm(record);
  record->stack_copies_num = 1;
}

}  // namespace telv::panel
