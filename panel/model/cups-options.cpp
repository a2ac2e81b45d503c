// The four sets of plain CUPS options (common, image, text, HP-GL/2): their
// defaults, the values the user stored for the printer, and get and set by
// option ID.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// One option name with its initial text. The tables of these pairs serve both CreateCupsOptions,
// which builds the lists from them, and the reset, so the two cannot drift apart.
struct Default {
  const char *name;
  const char *value;
};

constexpr Default kCommon[] = {
    {"QXCopies", "1"},          {"page-set", "all"}, {"page-ranges", "1-"},
    {"outputorder", "normal"},  {"number-up", "1"},  {"orientation-requested", "3"},
    {"brightness", "100"},      {"gamma", "1000"},   {"job-sheets-start", "none"},
    {"job-sheets-end", "none"}, {"Filter", "None"}};
constexpr Default kImage[] = {
    {"hue", "0"},       {"saturation", "100"},      {"ppi", "128"},
    {"scaling", "100"}, {"natural-scaling", "100"}, {"position", "center"}};
constexpr Default kText[] = {
    {"cpi", "10"},       {"lpi", "6"},      {"columns", "1"},     {"page-left", "0"},
    {"page-right", "0"}, {"page-top", "0"}, {"page-bottom", "0"}, {"prettyprint", "false"}};
constexpr Default kHpgl[] = {{"blackplot", "false"}, {"fitplot", "false"}, {"penwidth", "1000"}};

// The common reset leaves copies, page set, ranges and output order alone.
constexpr const char *kCommonReset[] = {"number-up", "orientation-requested", "brightness",
                                        "gamma",     "job-sheets-start",      "job-sheets-end",
                                        "Filter"};

// Appends the table's entries in order and stops at the first failed allocation. The list then
// stays partly filled, and the caller has to free it, as CreateCupsOptions does.
template <std::size_t N>
bool fill(CupsOptVal **list, const Default (&defaults)[N]) {
  for (const Default &d : defaults)
    if (AddCupsOption(list, d.name, d.value) < 0) return false;
  return true;
}

// Looks only in the common table. Every name in kCommonReset has an entry there; for a name
// without one the null result makes SetCupsOption return -1 and change nothing.
const char *default_of(const char *name) {
  for (const Default &d : kCommon)
    if (std::strcmp(d.name, name) == 0) return d.value;
  return nullptr;
}

// Goes through SetCupsOption rather than writing the values directly, so only options that really
// differ from their default are reported as updated.
template <std::size_t N>
void reset(KelpanData *store, CupsOptVal *list, const Default (&defaults)[N]) {
  for (const Default &d : defaults) SetCupsOption(store, list, d.name, d.value);
}

// Like its three siblings below, gives the head of a set's list, or null when the set is absent.
// SetCupsOption and GetCupsOptVal both accept that null, so callers pass it on unchecked.
CupsOptVal *common(KelpanData *s) {
  return s->cups_opt && s->cups_opt->common ? s->cups_opt->common->option : nullptr;
}
CupsOptVal *image(KelpanData *s) {
  return s->cups_opt && s->cups_opt->image ? s->cups_opt->image->option : nullptr;
}
CupsOptVal *text(KelpanData *s) {
  return s->cups_opt && s->cups_opt->text ? s->cups_opt->text->option : nullptr;
}
CupsOptVal *hpgl(KelpanData *s) {
  return s->cups_opt && s->cups_opt->hpgl ? s->cups_opt->hpgl->option : nullptr;
}

// "current:first<0>,second<0>,..." over a NULL-closed table.
char *table_list(const char *current, const char *const *table) {
  // Current is null for an option that was not found, or for a number-up value that has no label;
  // no list is built then.
  if (!current || !table[0]) return nullptr;
  // With current "b" and the table "a", "b", the text becomes "b:a<0>,b<0>". The first entry is
  // written apart from the loop because it takes no comma.
  std::string s = std::string(current) + ":" + table[0] + "<0>";
  for (int i = 1; table[i]; ++i) s += std::string(",") + table[i] + "<0>";
  return dup_text(s);
}

// The number-up list entry holds the CUPS value while callers see and send the label. This turns a
// label into the value to store, and the next function goes the other way; both return null for an
// unknown text.
const char *nup_value_of_label(const char *label) {
  for (const NupTextValue *n = NupTextValue_table; n->text; ++n)
    if (std::strcmp(n->text, label) == 0) return n->value;
  return nullptr;
}

const char *nup_label_of_value(const char *value) {
  for (const NupTextValue *n = NupTextValue_table; n->text; ++n)
    if (value && std::strcmp(n->value, value) == 0) return n->text;
  return nullptr;
}

void set_filter(KelpanData *store, const char *filter) {
  SetCupsOption(store, common(store), "Filter", filter);
}

// Sets one option and, when that changed it, switches the filter.
bool set_in(KelpanData *store, CupsOptVal *list, const std::string &name, const std::string &value,
            const char *filter) {
  // Only a result of 1 means a real change. A stored cpi of "10" equals the default and leaves the
  // filter as it was; "12" changes the entry and selects the text filter.
  if (SetCupsOption(store, list, name.c_str(), value.c_str()) != 1) return false;
  if (filter) set_filter(store, filter);
  return true;
}

}  // namespace

namespace telv::panel {

// Clearing the pointer makes a second call do nothing and lets the accessors above return null
// instead of freed memory.
void free_cups_options(KelpanData *store) {
  if (!store) return;
  DeleteCupsOptions(store->cups_opt);
  store->cups_opt = nullptr;
}

// Applies the stored options in the order given. Each changed image, text or HP-GL/2 option
// switches the filter, so the last one that changed decides it. The sets must already exist, since
// values are replaced here and never added.
void SetCupsStoreOption(KelpanData *store, const std::vector<StoredOption> &options) {
  if (!store || !store->cups_opt) return;
  CupsOptions *sets = store->cups_opt;
  for (const StoredOption &o : options) {
    const std::string &n = o.name;
    if (n == "page-set" || n == "page-ranges") {
      SetCupsOption(store, common(store), n.c_str(), o.value.c_str());
    } else if (n == "job-sheets") {
      // "none,standard" gives start "none" and end "standard". Without a comma the whole text is
      // the start and the end is empty; after a first comma the rest, further commas included, is
      // the end. Each part is cut to 31 characters.
      std::size_t comma = o.value.find(',');
      std::string start = o.value.substr(0, comma).substr(0, 31);
      std::string end = comma == std::string::npos ? "" : o.value.substr(comma + 1).substr(0, 31);
      SetCupsOption(store, common(store), "job-sheets-start", start.c_str());
      SetCupsOption(store, common(store), "job-sheets-end", end.c_str());
    } else if (n == "ppi" || n == "scaling" || n == "natural-scaling") {
      // The scale mode records which of the three was changed last: 0 for ppi, 1 for scaling, 2
      // for natural-scaling. A true result from set_in also proves that the image set exists, so
      // it can be dereferenced.
      if (set_in(store, image(store), n, o.value, "Image file options"))
        sets->image->img_reso_scale = n == "ppi" ? 0 : n == "scaling" ? 1 : 2;
    } else if (n == "page-left" || n == "page-top" || n == "page-right" || n == "page-bottom") {
      if (set_in(store, text(store), n, o.value, "Text file options")) sets->text->margin_on = 1;
    } else if (n == "cpi") {
      set_in(store, text(store), n, o.value, "Text file options");
    } else if (n == "penwidth") {
      set_in(store, hpgl(store), n, o.value, "HP-GL/2 options");
    } else if (!set_in(store, common(store), n, o.value, nullptr) &&
               !set_in(store, image(store), n, o.value, "Image file options") &&
               !set_in(store, text(store), n, o.value, "Text file options")) {
      // Reached when none of the three earlier lists changed, because the name is not there or the
      // value was already equal. The default tables share no names, so an equal value finds
      // nothing to alter in a later list.
      set_in(store, hpgl(store), n, o.value, "HP-GL/2 options");
    }
  }
}

}  // namespace telv::panel

extern "C" {

// Returns the new length of the list, or -1 with the list untouched. Duplicates are not looked
// for; lookups return the first match, so a second entry of the same name would stay hidden.
TELV_EXPORT int AddCupsOption(CupsOptVal **list, const char *name, const char *value) {
  if (!list || !name || !value) return -1;
  auto *entry = static_cast<CupsOptVal *>(std::calloc(1, sizeof(CupsOptVal)));
  if (!entry) return -1;
  entry->option = dup_text(name);
  entry->value = dup_text(value);
  // One copy may have succeeded while the other failed. Freeing a null pointer does nothing, so
  // both can be released without a test.
  if (!entry->option || !entry->value) {
    std::free(entry->option);
    std::free(entry->value);
    std::free(entry);
    return -1;
  }
  int count = 1;
  // Walks the links rather than the entries, so an empty list needs no special case: the new entry
  // goes into the head itself and the count stays 1. With two entries present the result is 3.
  CupsOptVal **tail = list;
  for (; *tail; tail = &(*tail)->next) ++count;
  *tail = entry;
  return count;
}

TELV_EXPORT void FreeCupsOptVal(CupsOptVal *list) {
  while (list) {
    // The link has to be read before its entry is freed.
    CupsOptVal *next = list->next;
    std::free(list->option);
    std::free(list->value);
    std::free(list);
    list = next;
  }
}

// Also accepts sets that were only partly built, which CreateCupsOptions relies on when an
// allocation fails. The lists go first because their heads are stored inside the structures freed
// after them.
TELV_EXPORT void DeleteCupsOptions(CupsOptions *sets) {
  if (!sets) return;
  if (sets->common) FreeCupsOptVal(sets->common->option);
  if (sets->image) FreeCupsOptVal(sets->image->option);
  if (sets->text) FreeCupsOptVal(sets->text->option);
  if (sets->hpgl) FreeCupsOptVal(sets->hpgl->option);
  std::free(sets->common);
  std::free(sets->image);
  std::free(sets->text);
  std::free(sets->hpgl);
  std::free(sets);
}

// The store receives the sets only once all four are complete. On failure it returns -1 and leaves
// the store's pointer as it was.
TELV_EXPORT int CreateCupsOptions(KelpanData *store) {
  if (!store) return -1;
  auto *sets = static_cast<CupsOptions *>(std::calloc(1, sizeof(CupsOptions)));
  if (!sets) return -1;
  sets->common = static_cast<CupsCommonOptions *>(std::calloc(1, sizeof(CupsCommonOptions)));
  sets->image = static_cast<CupsImageOptions *>(std::calloc(1, sizeof(CupsImageOptions)));
  sets->text = static_cast<CupsTextOptions *>(std::calloc(1, sizeof(CupsTextOptions)));
  sets->hpgl = static_cast<CupsHPGLOptions *>(std::calloc(1, sizeof(CupsHPGLOptions)));
  // The allocation tests come first, and evaluation stops at the first true operand, so no list is
  // filled through a null structure.
  if (!sets->common || !sets->image || !sets->text || !sets->hpgl ||
      !fill(&sets->common->option, kCommon) || !fill(&sets->image->option, kImage) ||
      !fill(&sets->text->option, kText) || !fill(&sets->hpgl->option, kHpgl)) {
    DeleteCupsOptions(sets);
    return -1;
  }
  store->cups_opt = sets;
  return 0;
}

TELV_EXPORT CupsOptVal *GetCupsOptVal(CupsOptVal *list, const char *name) {
  if (!name) return nullptr;
  for (; list; list = list->next)
    if (equal_ci(list->option, name)) return list;
  return nullptr;
}

// The result points into the list entry or the label table and is not the caller's to free. Text
// taken from an entry is valid only until SetCupsOption replaces that value.
TELV_EXPORT const char *GetCupsValue(CupsOptVal *list, const char *name) {
  CupsOptVal *entry = GetCupsOptVal(list, name);
  if (!entry) return nullptr;
  if (std::strcmp(name, "number-up") == 0) return nup_label_of_value(entry->value);
  return entry->value;
}

// Returns -1 for a missing argument, 1 when the value was replaced, and 0 when nothing changed:
// unknown name, equal value or failed copy. It never adds an entry.
TELV_EXPORT int SetCupsOption(KelpanData *store, CupsOptVal *list, const char *name,
                              const char *value) {
  if (!store || !list || !name || !value) return -1;
  CupsOptVal *entry = GetCupsOptVal(list, name);
  if (!entry || equal_ci(entry->value, value)) return 0;
  // The copy is made before the old text is freed, so a failed allocation keeps the previous
  // value.
  char *copy = dup_text(value);
  if (!copy) return 0;
  std::free(entry->value);
  entry->value = copy;
  AddUpdateOption(store, name);
  return 1;
}

// Image, text and HP-GL/2 values are reset without set_in, so they do not switch the filter and it
// stays at the default "None" set by the first loop.
TELV_EXPORT void ResetCupsOptions(KelpanData *store) {
  if (!store || !store->cups_opt) return;
  for (const char *name : kCommonReset) SetCupsOption(store, common(store), name, default_of(name));
  reset(store, image(store), kImage);
  store->cups_opt->image->img_reso_scale = 0;
  reset(store, text(store), kText);
  store->cups_opt->text->margin_on = 0;
  store->cups_opt->text->reserved = 0;
  reset(store, hpgl(store), kHpgl);
}

TELV_EXPORT char *GetDataCommonOption(KelpanData *store, int id) {
  if (!store || !store->cups_opt) return nullptr;
  CupsOptVal *list = common(store);
  switch (id) {
    case 2005: {
      const char *label = GetCupsValue(list, "number-up");
      // The table holds label and value pairs, but table_list wants plain pointers closed by a
      // null. The zeroed array supplies that null and has room for seven labels before it.
      const char *labels[8] = {};
      for (int i = 0; NupTextValue_table[i].text; ++i) labels[i] = NupTextValue_table[i].text;
      return table_list(label, labels);
    }
    case 2009:
      return table_list(GetCupsValue(list, "job-sheets-start"), g_banner_option);
    case 2010:
      return table_list(GetCupsValue(list, "job-sheets-end"), g_banner_option);
    case 2011: {
      std::string names;
      for (int i = 0; i < store->printer_num; ++i) {
        if (!store->printer_names[i]) continue;
        // Testing the text rather than the index avoids a leading comma when the first printer
        // names are null and skipped.
        if (!names.empty()) names += ',';
        names += std::string(store->printer_names[i]) + "<0>";
      }
      if (!store->curr_printer || names.empty()) return nullptr;
      return dup_text(std::string(store->curr_printer) + ":" + names);
    }
    case 2012:
      return table_list(GetCupsValue(list, "Filter"), g_filter_options);
    default:
      break;
  }
  // The plain options return just their value. ID 2003, for example, asks for the name at offset
  // 2; 2005 lies in this range but was answered above with its list of labels.
  if (id >= 2001 && id <= 2008) return ToChar(GetCupsValue(list, IDtoCommonOption(id - 2001)));
  return nullptr;
}

TELV_EXPORT char *GetDataImageOption(KelpanData *store, int id) {
  if (!store || !store->cups_opt) return nullptr;
  // The scale mode is a number in the structure, not a list entry, so it is answered before the
  // lookup by name. The margin switch, ID 2209, is handled the same way below.
  if (id == 2107) return int_text(store->cups_opt->image->img_reso_scale);
  if (id >= 2101 && id <= 2106)
    return ToChar(GetCupsValue(image(store), IDtoImageOption(id - 2101)));
  return nullptr;
}

TELV_EXPORT char *GetDataTextOption(KelpanData *store, int id) {
  if (!store || !store->cups_opt) return nullptr;
  if (id == 2209) return int_text(store->cups_opt->text->margin_on);
  if (id >= 2201 && id <= 2208) return ToChar(GetCupsValue(text(store), IDtoTextOption(id - 2201)));
  return nullptr;
}

TELV_EXPORT char *GetDataHPGLOption(KelpanData *store, int id) {
  if (!store || !store->cups_opt) return nullptr;
  if (id >= 2301 && id <= 2303) return ToChar(GetCupsValue(hpgl(store), IDtoHPGLOption(id - 2301)));
  return nullptr;
}

TELV_EXPORT void SetDataCommon(KelpanData *store, int id, const char *value) {
  if (!store || !store->cups_opt || !value) return;
  CupsOptVal *list = common(store);
  // Without PPD data the flags are 0, so the options are then set directly and no disable counts
  // are touched.
  int flag = store->ppd_opt ? store->ppd_opt->ui_conf_flag : 0;
  // Options that the built-in device rules watch are withdrawn and reapplied
  // around the change.
  auto wrapped = [store, list](const char *name, const char *old_shown, const char *stored,
                               const char *shown) {
    std::string old = old_shown ? old_shown : "";
    // The old value's marks come off before the change and the new value's go on after it.
    // RemarkOptValue runs last, so it moves items by the finished counts.
    MarkDisable(store, name, old.c_str(), -1, 1);
    SetCupsOption(store, list, name, stored);
    MarkDisable(store, name, shown, +1, 1);
    RemarkOptValue(store, name);
  };
  switch (id) {
    case 2001:
      if (flag & 1)
        wrapped("QXCopies", GetCupsValue(list, "QXCopies"), value, value);
      else
        SetCupsOption(store, list, "QXCopies", value);
      return;
    case 2005: {
      // The label is translated for storage, while the marks below use the label itself. An
      // unknown label changes nothing.
      const char *number = nup_value_of_label(value);
      if (!number) return;
      // Either bit is enough here, whereas orientation looks at bit 7 alone. With flags of 64,
      // number-up is wrapped and orientation-requested is set directly.
      if (flag & (1 << 6 | 1 << 7))
        wrapped("number-up", GetCupsValue(list, "number-up"), number, value);
      else
        SetCupsOption(store, list, "number-up", number);
      return;
    }
    case 2006:
      if (flag & (1 << 7))
        wrapped("orientation-requested", GetCupsValue(list, "orientation-requested"), value, value);
      else
        SetCupsOption(store, list, "orientation-requested", value);
      return;
    case 2011:
      change_printer(store, value);
      return;
    case 2012:
      // Only a text that exactly equals a listed filter is accepted; anything else is ignored.
      for (int i = 0; g_filter_options[i]; ++i) {
        if (std::strcmp(g_filter_options[i], value) == 0) {
          set_filter(store, value);
          // SetCupsOption reports only a real change, so this also reports choosing the filter
          // that is already set.
          AddUpdateOption(store, "Filter");
        }
      }
      return;
    default:
      if (const char *key = IDtoCommonOption(id - 2001)) SetCupsOption(store, list, key, value);
      return;
  }
}

// Unlike loading stored options, setting a value here switches neither the filter nor the scale
// mode; the mode changes only through ID 2107. Text that is not a number gives mode 0.
TELV_EXPORT void SetDataImage(KelpanData *store, int id, const char *value) {
  if (!store || !store->cups_opt || !value) return;
  if (id == 2107) {
    store->cups_opt->image->img_reso_scale = std::atoi(value);
    AddUpdateOption(store, "Reso-Scale");
  } else if (const char *key = IDtoImageOption(id - 2101)) {
    SetCupsOption(store, image(store), key, value);
  }
}

// Setting a margin by its ID leaves margin_on alone; ID 2209 sets it separately and reports it as
// "Margin" even when the number is the same.
TELV_EXPORT void SetDataText(KelpanData *store, int id, const char *value) {
  if (!store || !store->cups_opt || !value) return;
  if (id == 2209) {
    store->cups_opt->text->margin_on = std::atoi(value);
    AddUpdateOption(store, "Margin");
  } else if (const char *key = IDtoTextOption(id - 2201)) {
    SetCupsOption(store, text(store), key, value);
  }
}

TELV_EXPORT void SetDataHPGL(KelpanData *store, int id, const char *value) {
  if (!store || !store->cups_opt || !value) return;
  // ID 2303 asks for the name at offset 2. A null name means the ID has no option, and the call
  // does nothing.
  if (const char *key = IDtoHPGLOption(id - 2301)) SetCupsOption(store, hpgl(store), key, value);
}

}  // extern "C"
