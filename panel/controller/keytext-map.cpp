// Value <-> display text: which text key names an option value, through the
// orientation-dependent tables of the finishing options, the number-up and
// fold/saddle/print-style tables, and the generic "<keyword>_<value>" rule.
#include <cstring>
#include <string>
#include <vector>

#include "panel/controller/controller-private.h"
#include "panel/controller/keytext.h"
#include "panel/controller/widget-private.h"

namespace telv::panel {
namespace {

const char *const kStapleValues[] = {"None",  "TopLeft",    "Top",    "TopRight",   "Left",
                                     "Right", "BottomLeft", "Bottom", "BottomRight"};
const char *const kBindEdgeValues[] = {"Left", "Right", "Top", "Bottom"};
const char *const kBookletValues[] = {"None", "Left", "Right"};

// Number-up values name one page in the singular and the key the plural.
const KeyTextEntry kNumberUp[] = {
    {"1 Page per Sheet", "number-up_1 Page per Sheet"},
    {"2 Page per Sheet", "number-up_2 Pages per Sheet"},
    {"4 Page per Sheet", "number-up_4 Pages per Sheet"},
    {"6 Page per Sheet", "number-up_6 Pages per Sheet"},
    {"9 Page per Sheet", "number-up_9 Pages per Sheet"},
    {"16 Page per Sheet", "number-up_16 Pages per Sheet"},
};

const char *const kPrintStyleValues[] = {"1-sided Printing", "2-sided Printing",
                                         "Booklet Printing"};
const char *const kSaddleValues[] = {"None",
                                     "Fold Only",
                                     "Fold + Saddle Stitch",
                                     "Fold + Trim",
                                     "Fold + Saddle Stitch + Trim",
                                     "Saddle Stitch",
                                     "Saddle Stitch + Trim"};
const char *const kFoldValues[] = {
    "None",          "Z-fold",    "C-fold",           "Saddle Fold",
    "Saddle C-fold", "Half Fold", "Accordion Z-fold", "Double Parallel Fold"};

// The values of an option that the store offers as an on/off switch.
const char *const kSwitchValues[] = {"True", "False"};

bool IsSwitchValue(const char *value) {
  for (const char *v : kSwitchValues)
    if (std::strcmp(v, value) == 0) return true;
  return false;
}

int Id(const char *name) {
  return GetModID(name);
}

// The page orientation (3 portrait, 4 landscape, 5 reversed landscape,
// 6 reversed portrait).
int Orientation() {
  return GetDataInt(Id("ID_ORIENTATION_REQUESTED"), 3);
}
bool IsPortrait() {
  return Orientation() == 3 || Orientation() == 6;
}
bool IsReverse() {
  return Orientation() == 5 || Orientation() == 6;
}

// The key infix of a table variant: "", "R_", "L_" or "RL_".
const char *Infix(bool portrait, bool reverse) {
  if (portrait) return reverse ? "R_" : "";
  return reverse ? "RL_" : "L_";
}

template <size_t N>
std::vector<KeyTextEntry> Prefixed(const char *prefix, const char *infix,
                                   const char *const (&values)[N]) {
  std::vector<KeyTextEntry> table;
  for (const char *v : values) table.push_back({v, std::string(prefix) + infix + v});
  return table;
}

template <size_t N>
std::vector<KeyTextEntry> Rows(const KeyTextEntry (&rows)[N]) {
  return std::vector<KeyTextEntry>(rows, rows + N);
}

// Same length and equal without regard to ASCII case.
bool SameText(const char *a, const char *b) {
  return std::strlen(a) == std::strlen(b) && g_ascii_strcasecmp(a, b) == 0;
}

// The table of an option that has one; `for_text` adds the tables read only
// from display text back to value.
bool TableOf(int id, bool for_text, std::vector<KeyTextEntry> *table) {
  if (id == Id("ID_STAPLELOCATION")) {
    *table = GetStapleLocationStrTextTbl();
  } else if (id == ID_BINDEDGE) {
    *table = GetBindEdgeStrTextTbl();
  } else if (id == ID_BOOKLET || id == Id("ID_BOOKLET_DLG")) {
    *table = GetBookletStrTextTbl();
  } else if (id == ID_NUMBER_UP) {
    *table = Rows(kNumberUp);
  } else if (for_text && id == Id("ID_QXPRINTSTYLE")) {
    *table = Prefixed("QXPrintStyle_", "", kPrintStyleValues);
  } else if (for_text && id == Id("ID_QXSADDLESETTING")) {
    *table = Prefixed("QXSaddleSetting_", "", kSaddleValues);
  } else if (for_text && id == Id("ID_QXFOLDSETTING")) {
    *table = Prefixed("QXFoldSetting_", "", kFoldValues);
  } else {
    return false;
  }
  return true;
}

// Whether a loaded function with widgets shows option `id`; the fold
// settings are shown by the fold-detail function.
bool ShownByLoadedFunction(int id) {
  static const char *const kFoldSettings[] = {
      "ID_QXCFOLDSETTING",          "ID_QXHALFFOLDSETTING",
      "ID_QXACCORDIONZFOLDSETTING", "ID_QXDOUBLEPARALLELFOLDSETTING",
      "ID_QXSADDLEFOLDSETTING",     "ID_QXSADDLECFOLDSETTING"};
  int wanted = id;
  for (const char *name : kFoldSettings)
    if (id == Id(name)) wanted = Id("ID_QXFOLDDETAIL");
  for (const DescFunction *f = g_load_func; f != nullptr; f = f->next) {
    if (f->widget_list == nullptr) continue;
    for (const DescKey *k = f->id; k != nullptr; k = k->next)
      if (k->name != nullptr && Id(k->name) == wanted) return true;
  }
  return false;
}

// The fold setting that a fold-detail text belongs to: the last fold that is
// on, or the fold detail itself.
int FoldDetailTarget() {
  static const char *const kFolds[][2] = {
      {"QXCfolding", "ID_QXCFOLDSETTING"},
      {"QXHalfFolding", "ID_QXHALFFOLDSETTING"},
      {"QXAccordionZfolding", "ID_QXACCORDIONZFOLDSETTING"},
      {"QXDoubleParallelFolding", "ID_QXDOUBLEPARALLELFOLDSETTING"},
      {"QXSaddleFolding", "ID_QXSADDLEFOLDSETTING"},
      {"QXSaddleCfolding", "ID_QXSADDLECFOLDSETTING"},
  };
  int target = Id("ID_QXFOLDDETAIL");
  for (const auto &fold : kFolds) {
    bool found = false;
    if (CurrentValue(ToID(fold[0]), &found) == "True" && found) target = Id(fold[1]);
  }
  return target;
}

}  // namespace

std::vector<KeyTextEntry> GetStapleLocationStrTextTbl() {
  const char *type = g_kelpan_data ? GetUIValue(g_kelpan_data, "QXUIStapleLocationType") : nullptr;
  bool portrait = IsPortrait() || (type != nullptr && g_ascii_strcasecmp(type, "1") == 0);
  return Prefixed("StapleLocation_", Infix(portrait, IsReverse()), kStapleValues);
}

std::vector<KeyTextEntry> GetBindEdgeStrTextTbl() {
  return Prefixed("BindEdge_", Infix(IsPortrait(), IsReverse()), kBindEdgeValues);
}

std::vector<KeyTextEntry> GetBookletStrTextTbl() {
  std::vector<KeyTextEntry> table =
      Prefixed("Booklet_", Infix(IsPortrait(), IsReverse()), kBookletValues);
  table[0].key = "Booklet_None";  // the same in every variant
  return table;
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

const char *NameToText(int id, const char *value) {
  if (id == -1 || value == nullptr) return nullptr;
  std::vector<KeyTextEntry> table;
  if (TableOf(id, false, &table)) {
    const char *text = nullptr;
    for (const KeyTextEntry &row : table)
      if (SameText(row.value, value)) text = NameToTextByName(row.key.c_str());
    // The booklet is also offered as a switch ("True"/"False"), which its
    // table does not name: those values take the generic key.
    if (text != nullptr || !IsSwitchValue(value)) return text;
  } else if (!ShownByLoadedFunction(id)) {
    return nullptr;
  }
  GCharPtr keyword(kelpanIDtoKey(id));
  if (!keyword) return nullptr;
  return NameToTextByName((std::string(keyword.get()) + "_" + value).c_str());
}

const char *TextToName(int id, const char *text) {
  if (id == -1 || text == nullptr) return nullptr;
  std::vector<KeyTextEntry> table;
  if (TableOf(id, true, &table)) {
    for (const KeyTextEntry &row : table) {
      const char *shown = NameToTextByName(row.key.c_str());
      if (shown != nullptr && SameText(shown, text)) return row.value;
    }
  }
  if (id == Id("ID_QXFOLDDETAIL")) id = FoldDetailTarget();
  GCharPtr keyword(kelpanIDtoKey(id));
  if (!keyword) return nullptr;
  // Options the store offers as a switch show "True" and "False" by their
  // texts too; without this a picked "On" would be stored as "On".
  for (const char *value : kSwitchValues) {
    const char *shown = NameToTextByName((std::string(keyword.get()) + "_" + value).c_str());
    if (shown != nullptr && std::strcmp(shown, text) == 0) return value;
  }
  if (g_kelpan_data == nullptr || g_kelpan_data->ppd_opt == nullptr) return nullptr;
  UIItemsList *item = FindItemsList(g_kelpan_data->ppd_opt->items_list, keyword.get());
  for (UIOptionList *o = item != nullptr ? item->opt_lists : nullptr; o != nullptr; o = o->next) {
    if (o->key == nullptr) continue;
    const char *shown = NameToTextByName((std::string(keyword.get()) + "_" + o->key).c_str());
    if (shown != nullptr && std::strcmp(shown, text) == 0) return o->key;
  }
  return nullptr;
}

}  // extern "C"
