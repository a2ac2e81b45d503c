// Refreshing widgets from the option store: change lists, the functions that
// show an option, and the fill rules of each widget kind.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/controller/controller-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

using namespace telv::panel;

namespace {

// Options shown by one function of a group ID: a change of a member
// refreshes the group's function.
struct GroupRow {
  const char *member;
  const char *group;  // null: nothing is refreshed
};
// RefreshName takes the first row whose member matches, so a member should appear once. The group
// name must be the ID that a function record carries; when no such function is loaded, the row has
// no effect.
const GroupRow kGroups[] = {
    {"ID_QXZFOLDING", "ID_QXFOLDSETTING"},
    {"ID_QXCFOLDING", "ID_QXFOLDSETTING"},
    {"ID_QXHALFFOLDING", "ID_QXFOLDSETTING"},
    {"ID_QXACCORDIONZFOLDING", "ID_QXFOLDSETTING"},
    {"ID_QXDOUBLEPARALLELFOLDING", "ID_QXFOLDSETTING"},
    {"ID_QXSADDLEFOLDING", "ID_QXFOLDSETTING"},
    {"ID_QXSADDLECFOLDING", "ID_QXFOLDSETTING"},
    {"ID_QXCFOLDSETTING", "ID_QXFOLDDETAIL"},
    {"ID_QXHALFFOLDSETTING", "ID_QXFOLDDETAIL"},
    {"ID_QXACCORDIONZFOLDSETTING", "ID_QXFOLDDETAIL"},
    {"ID_QXDOUBLEPARALLELFOLDSETTING", "ID_QXFOLDDETAIL"},
    {"ID_QXSADDLEFOLDSETTING", "ID_QXFOLDDETAIL"},
    {"ID_QXSADDLECFOLDSETTING", "ID_QXFOLDDETAIL"},
    {"ID_QXSADDLESTITCH", "ID_QXSADDLESETTING"},
    {"ID_QXTRIMMING", "ID_QXSADDLESETTING"},
    {"ID_QXVFOLDING", "ID_QXSADDLESETTING"},
    {"ID_QXVFOLDINGTRIMMING", "ID_QXSADDLESETTING"},
    {"ID_DUPLEX", "ID_QXPRINTSTYLE"},
    {"ID_BOOKLET", "ID_QXPRINTSTYLE"},
    {"ID_BOOKLET_DLG", nullptr},
};

bool ShownByFunction(DescFunction *functions, const char *id_name) {
  for (DescFunction *f = functions; f != nullptr; f = f->next)
    if (f->id != nullptr && g_strcmp0(f->id->name, id_name) == 0) return true;
  return false;
}

// The ID name under which the functions of `id` are found; null: none. A
// member goes to its group's function when one is loaded, else it keeps its
// own (a description may show duplex and booklet on functions of their own).
const char *RefreshName(DescFunction *functions, int id) {
  // An ID without a name cannot be matched to a function record, so nothing is refreshed for it.
  const char *name = GetModStringID(id);
  if (name == nullptr) return nullptr;
  for (const GroupRow &row : kGroups) {
    if (std::strcmp(row.member, name) != 0) continue;
    if (row.group == nullptr) return nullptr;
    // For example, a change of ID_DUPLEX refreshes ID_QXPRINTSTYLE if a loaded function has that
    // ID, and otherwise the function of ID_DUPLEX itself.
    return ShownByFunction(functions, row.group) ? row.group : name;
  }
  return name;
}

const WidgetTable *KindOf(const char *type) {
  if (type == nullptr || g_widget_table == nullptr) return nullptr;
  // The table ends with a row whose name is null; without that row the loop would run past the
  // end.
  for (const WidgetTable *row = g_widget_table; row->name != nullptr; ++row)
    if (std::strcmp(row->name, type) == 0) return row;
  return nullptr;
}

void RunSpecial(const DescWidget *w) {
  // The description opts in through "func": without it the widget gets no special rule, even if
  // its name is one that the rules know.
  if (w->func == nullptr) return;
  const WidgetTable *row = KindOf(w->type);
  if (row != nullptr && row->special != nullptr) row->special(g_kelpan_data, w->name);
}

bool TypeIs(const DescWidget *w, const char *type) {
  return w->type != nullptr && std::strcmp(w->type, type) == 0;
}

// Combos, check buttons and radio buttons are filled from the ID passed in. Spin buttons, entries
// and text views ignore it and take the option named by their own "text" property, so one function
// can hold fields of several options.
void RefreshWidget(int id, DescWidget *w) {
  if (TypeIs(w, "combo")) {
    UpdateVorzComboWidget(id, w->name);
  } else if (TypeIs(w, "checkbutton")) {
    SetVorzWidgetSensitive(id, w->name);
  } else if (TypeIs(w, "radiobutton")) {
    int d = GetCurrDisable(id, nullptr);
    // A count of -1 means there is none, and the button keeps its state. Zero enables it and a
    // positive count greys it out.
    if (d != -1) SetWidgetSensitive(w->name, d <= 0);
  } else if (TypeIs(w, "spinbutton")) {
    SetSpinButtonValue(w);
  } else if (TypeIs(w, "entry")) {
    SetEntryText(w);
  } else if (TypeIs(w, "textview")) {
    SetTextview(w);
  }
  // The special rule runs after the fill, because it may override the sensitivity just set.
  RunSpecial(w);
}

// The disable count of choice `value` in a value string, matched as a whole
// name ("Tray1" is not "Tray10"); -1 when the choice is not listed.
int ChoiceDisable(const char *full, const char *value) {
  // The string has the form current:choice,choice, where a choice may carry "<" and its count. In
  // "A:B<2,C" the choice "B" gives 2, "C" has no mark and gives 0, and "D" gives -1.
  const char *colon = full != nullptr ? std::strchr(full, ':') : nullptr;
  if (colon == nullptr || value == nullptr) return -1;
  std::string rest = colon + 1;
  size_t start = 0;
  // The bound includes the end of the string so that an empty last token is still looked at. The
  // loop ends because start then moves to one past the size.
  while (start <= rest.size()) {
    size_t end = rest.find(',', start);
    if (end == std::string::npos) end = rest.size();
    std::string token = rest.substr(start, end - start);
    size_t mark = token.find('<');
    if (token.substr(0, mark) == value)
      return mark == std::string::npos ? 0 : std::atoi(token.c_str() + mark + 1);
    start = end + 1;
  }
  return -1;
}

// The option a property names by "id": its ID or -1.
int PropertyOption(const DescProperty *p) {
  return p != nullptr ? GetModID(p->id) : -1;
}

bool RuleMatches(const DescConflict *rule) {
  // A rule that names a widget is decided by the toggle state alone; its option ID and type are
  // not consulted. A missing widget or one that is not a toggle never matches.
  if (rule->widget != nullptr) {
    GtkWidget *w = BuilderWidget(rule->widget);
    if (w == nullptr || !GTK_IS_TOGGLE_BUTTON(w)) return false;
    bool active = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
    if (rule->value == nullptr) return false;
    if (active) return g_ascii_strcasecmp(rule->value, "True") == 0;
    return g_ascii_strcasecmp(rule->value, "False") == 0;
  }
  GCharPtr current(GetCurrOpt(g_kelpan_data, GetModID(rule->id), nullptr));
  bool negated = rule->type != nullptr && g_ascii_strcasecmp(rule->type, "no") == 0;
  if (current) {
    // Without a type the rule matches an equal value, or any current value if it names none. With
    // type "no" it needs a value that differs. Any other type does not match.
    if (rule->type == nullptr)
      return rule->value == nullptr || g_ascii_strcasecmp(rule->value, current.get()) == 0;
    if (negated)
      return rule->value != nullptr && g_ascii_strcasecmp(rule->value, current.get()) != 0;
    return false;
  }
  // An option with no current value matches just one form: type "no" without a value, which asks
  // for the option to be absent.
  return negated && rule->value == nullptr;
}

void ApplyUpdateProperty(GtkWidget *widget, const DescWidget *w, const DescProperty *p) {
  int id = PropertyOption(p);
  if (id < 0) return;
  // The direction differs by kind: combos and check buttons are filled from the store, while an
  // entry's text is written into it. Radio buttons take the check button branch too, since
  // GtkRadioButton derives from GtkCheckButton.
  if (GTK_IS_COMBO_BOX_TEXT(widget))
    GetOptToGList(id, w->name);
  else if (GTK_IS_ENTRY(widget))
    UpdateEntryWidget(id, w->name);
  else if (GTK_IS_CHECK_BUTTON(widget))
    SetVorzWidgetSensitive(id, w->name);
}

void ApplyTextProperty(GtkWidget *widget, const DescWidget *w, const DescProperty *p) {
  if (TypeIs(w, "entry")) {
    SetTextEntry(w->name, p->value);
  } else if (TypeIs(w, "label")) {
    // A resource without text leaves the label as it is.
    if (const char *text = NameToTextByName(p->res)) SetTextToLabel(w->name, text);
  } else if (TypeIs(w, "combo") && p->value != nullptr && GTK_IS_COMBO_BOX_TEXT(widget)) {
    // A list of one node on the stack is enough for a single choice. The node and its string are
    // borrowed, so neither may be freed as a list.
    GList one = {const_cast<char *>(p->value), nullptr, nullptr};
    SetGListToCombo(w->name, &one, p->value);
  }
}

}  // namespace

namespace telv::panel {

DescFunction *OwningFunction(const DescWidget *widget) {
  if (g_config_file_data == nullptr || widget == nullptr) return nullptr;
  for (DescFunction *lists[] = {g_config_file_data->func_list, g_config_file_data->common_list};
       DescFunction * l : lists)
    for (DescFunction *f = l; f != nullptr; f = f->next)
      for (DescWidget *w = f->widget_list; w != nullptr; w = w->next)
        if (w == widget) return f;
  return nullptr;
}

int SignalOptionId(const DescWidget *widget, const char *id_name) {
  // A given name is final: if it is unknown, the function's ID is not tried instead.
  if (id_name != nullptr) return GetModID(id_name);
  // A signal that names no option edits the option of its function.
  DescFunction *f = OwningFunction(widget);
  return f != nullptr && f->id != nullptr ? GetModID(f->id->name) : -1;
}

}  // namespace telv::panel

extern "C" {

void UpdateWidget(int id, const char *change_list) {
  if (change_list == nullptr || std::strcmp(change_list, "NoChange") == 0) return;
  // A new page size ignores the change list and refreshes the general widgets and all listed PPD
  // options. The argument 1 leaves the paper size combo itself out of that refresh.
  if (id == ID_PAGESIZE) {
    UpdatePropGeneralWidgets(1);
    GCharPtr all(OptionString(ID_PPD_OPTION));
    UpdateAllPPDWidgets(all.get());
    return;
  }
  UpdateAllPPDWidgets(change_list);
}

void UpdateAllPPDWidgets(const char *change_list) {
  if (change_list == nullptr) return;
  // Only the first line of the list is read; text after a line break is not taken for IDs.
  const char *end = change_list + std::strcspn(change_list, "\n");
  for (const char *p = change_list; p < end;) {
    const char *comma = std::find(p, end, ',');
    std::string token(p, comma);
    // Only whole decimal numbers are IDs; junk is skipped, not read as 0.
    char *stop = nullptr;
    long n = std::strtol(token.c_str(), &stop, 10);
    // With "12,x,-1" the 12 is refreshed, "x" leaves stop on a letter and is skipped, and -1
    // passes here but is dropped by UpdatePropPPDWidgets. The range test comes before the cast so
    // that a larger number is not cut down to some other ID.
    if (!token.empty() && stop != nullptr && *stop == '\0' && n >= -1 && n <= INT32_MAX)
      UpdatePropPPDWidgets(static_cast<int>(n));
    p = comma == end ? end : comma + 1;
  }
}

void FindUpdateWidget(const char *change_list) {
  UpdateAllPPDWidgets(change_list);
}

void UpdatePropPPDWidgets(int id) {
  if (id == -1) return;
  DealIDFunctions(g_load_func, id);
}

void DealIDFunctions(DescFunction *functions, int id) {
  const char *name = RefreshName(functions, id);
  if (name == nullptr) return;
  // The number of functions with this ID decides how the option is shown, so they are collected
  // before a widget is touched.
  std::vector<DescFunction *> found;
  for (DescFunction *f = functions; f != nullptr; f = f->next)
    if (f->id != nullptr && g_strcmp0(f->id->name, name) == 0) found.push_back(f);
  if (found.empty()) return;
  // The name may be that of the group, so the ID is looked up again; the widgets must be filled
  // from the group's option, not from the member that changed.
  int group_id = GetModID(name);
  if (found.size() == 1) {
    for (DescWidget *w = found[0]->widget_list; w != nullptr; w = w->next)
      RefreshWidget(group_id, w);
    // The conflict rules run after the fill, so they have the last word on sensitivity and state.
    UpdateFunctionWidget(found[0]->conflict_list);
    return;
  }
  GCharPtr full(OptionString(group_id));
  for (DescFunction *f : found) {
    // Several functions with one ID stand for one choice each, named by the value of their ID
    // record. Only the first widget of each is enabled or greyed out, and a choice that is not
    // listed gives -1 and stays enabled.
    int d = ChoiceDisable(full.get(), f->id->value);
    if (f->widget_list != nullptr) SetWidgetSensitive(f->widget_list->name, d <= 0);
    UpdateFunctionWidget(f->conflict_list);
  }
}

void UpdateVorzComboWidget(int id, const char *combo_name) {
  GetOptToGList(id, combo_name);
}

void GetOptToGList(int id, const char *combo_name) {
  GCharPtr full(OptionString(id));
  // Without a value string the combo keeps its old entries.
  if (!full) return;
  const char *colon = std::strchr(full.get(), ':');
  // The current value is the part before the colon: "A4:A4,Letter" gives "A4" as current and "A4"
  // and "Letter" as choices.
  std::string current = colon ? std::string(full.get(), static_cast<size_t>(colon - full.get()))
                              : std::string(full.get());
  const char *shown = ValueDisplayText(id, current.c_str());
  // The entries are display texts, so the current value is translated as well; otherwise it would
  // not be found among them. A value without a display text is shown as it is.
  std::string current_text = shown != nullptr ? shown : current;
  std::vector<std::string> texts;
  if (colon == nullptr) {
    // A value without choices is the one selectable entry (also when empty).
    texts.push_back(current_text);
  } else {
    std::string rest = colon + 1;
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find(',', start);
      if (end == std::string::npos) end = rest.size();
      GCharPtr choice;
      char *raw = nullptr;
      int n = GetValue(id, rest.substr(start, end - start).c_str(), &raw);
      // The string is taken over before the result is tested, so it is freed for rejected choices
      // too.
      choice.reset(raw);
      if (n == 0 && choice) {
        const char *text = ValueDisplayText(id, choice.get());
        texts.push_back(text != nullptr ? text : choice.get());
      }
      start = end + 1;
    }
  }
  // The store leaves some current choices out of the entries ("None" of the
  // staple location and the booklet, which other options switch on and off;
  // a current page size the constraints disable). The combo still shows the
  // current choice as its active entry, so it stands first.
  const bool emptied = texts.empty();
  if (colon != nullptr && std::find(texts.begin(), texts.end(), current_text) == texts.end() &&
      !current.empty())
    texts.insert(texts.begin(), current_text);
  GList *list = nullptr;
  // The nodes point into the strings of texts, so the vector must not change until the combo is
  // filled. g_list_free then frees the nodes and leaves the strings to the vector.
  for (const std::string &t : texts) list = g_list_append(list, const_cast<char *>(t.c_str()));
  SetGListToCombo(combo_name, list, current_text.c_str());
  g_list_free(list);
  // A combo that lost every choice to the constraints is greyed out; it comes
  // back when a later change (or Cancel) frees a choice again. Only the grey
  // that this rule gave is taken back: a ui-conflict rule's stays.
  GtkWidget *combo = BuilderWidget(combo_name);
  if (combo == nullptr) return;
  static const char kEmptied[] = "telv-emptied";
  if (emptied) {
    gtk_widget_set_sensitive(combo, FALSE);
    // The mark on the widget lasts between calls and tells this grey from one set elsewhere. A
    // combo that is grey without the mark is not enabled again here.
    g_object_set_data(G_OBJECT(combo), kEmptied, GINT_TO_POINTER(1));
  } else if (g_object_get_data(G_OBJECT(combo), kEmptied) != nullptr) {
    g_object_set_data(G_OBJECT(combo), kEmptied, nullptr);
    gtk_widget_set_sensitive(combo, TRUE);
  }
}

int SetVorzWidgetSensitive(int id, const char *check_name) {
  GCharPtr full(OptionString(id));
  if (!full) return 0;
  int d = GetCurrDisable(id, full.get());
  // Without a disable count neither the check mark nor the sensitivity is touched. The result is
  // -1 in this case, 1 for a usable button, and 0 for a disabled one or a missing value string.
  if (d == -1) return -1;
  SetActiveCheckButton(check_name, GetActive(id, full.get()));
  SetWidgetSensitive(check_name, d <= 0);
  return d <= 0 ? 1 : 0;
}

void SetEntryText(DescWidget *widget) {
  if (widget == nullptr) return;
  int id = PropertyOption(FindProperty(widget->property_list, "text"));
  GCharPtr full(OptionString(id));
  // The value string is shown whole, without splitting at a colon, because free text may contain
  // one.
  if (full) SetTextEntry(widget->name, full.get());
}

void SetTextview(DescWidget *widget) {
  if (widget == nullptr) return;
  int id = PropertyOption(FindProperty(widget->property_list, "text"));
  GCharPtr full(OptionString(id));
  if (full) SetTextofTextView(widget->name, full.get(), -1);
}

void SetSpinButtonValue(DescWidget *widget) {
  if (widget == nullptr) return;
  DescProperty *p = FindProperty(widget->property_list, "text");
  if (p == nullptr) return;
  // g_ascii_strtod reads a point as the decimal sign in every locale, so a default of "0.5" keeps
  // its fraction where the user's locale writes a comma.
  double def = p->def != nullptr ? g_ascii_strtod(p->def, nullptr) : 0.0;
  GtkWidget *w = BuilderWidget(widget->name);
  if (w != nullptr && GTK_IS_SPIN_BUTTON(w))
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), GetCurrOptDouble(PropertyOption(p), def));
}

void UpdateEntryWidget(int id, const char *entry_name) {
  const char *text = GetTextEntry(entry_name);
  // Empty text is not stored here, unlike in CommitEntry, so refreshing a blank entry does not
  // wipe the option.
  if (text == nullptr || *text == '\0' || g_kelpan_data == nullptr || id < 0) return;
  // The returned string is freed unread, so this write does not start a refresh of other widgets.
  std::free(kelpanSetData(g_kelpan_data, id, text));
}

void RefreshEveryWidget(void) {
  UpdatePropGeneralWidgets(1);
  GCharPtr all(OptionString(ID_PPD_OPTION));
  UpdateAllPPDWidgets(all.get());
  // Options that the store's list leaves out (shown through a select-by
  // mode, for instance) still have loaded functions to fill.
  for (DescFunction *f = g_load_func; f != nullptr; f = f->next)
    if (f->id != nullptr) UpdatePropPPDWidgets(GetModID(f->id->name));
}

void UpdatePropGeneralWidgets(int which) {
  if (which != 0 && which != 1) return;
  if (which == 0) GetOptToGList(ID_PAGESIZE, "PaperSize_combo");
  static const char *const kOrientation[] = {"Portrait_radiobutton", "Landscape_radiobutton",
                                             "ReverseLandscape_radiobutton",
                                             "ReversePortrait_radiobutton"};
  int orientation = GetCurrOptInt(kIdOrientationRequested, 3);
  // The values 3 to 6 map to the table by subtracting 3, so 4 selects entry 1, landscape. A number
  // outside that range would index past the table and is ignored.
  if (orientation >= 3 && orientation <= 6) SetActiveCheckButton(kOrientation[orientation - 3], 1);
  GetOptToGList(ID_NUMBER_UP, "Nup_combo");
  SetSpinButton("Brightness_spinbutton", GetCurrOptInt(GetModID("ID_BRIGHTNESS"), 100));
  SetSpinButton("Gamma_spinbutton", GetCurrOptInt(GetModID("ID_GAMMA"), 1000));
  GetOptToGList(GetModID("ID_JOB_SHEETS_START"), "BannerStart_combo");
  GetOptToGList(GetModID("ID_JOB_SHEETS_END"), "BannerEnd_combo");
}

void UpdateFunctionWidget(DescConflict *rules) {
  for (DescConflict *rule = rules; rule != nullptr; rule = rule->next) {
    // The scan goes on after a match, so several rules can apply, and where they set the same
    // property the later one wins.
    if (!RuleMatches(rule)) continue;
    for (DescWidget *w = rule->widget_list; w != nullptr; w = w->next) SetWidgetStatus(w);
  }
}

void SetWidgetStatus(DescWidget *widget) {
  if (widget == nullptr || widget->property_list == nullptr) return;
  GtkWidget *w = BuilderWidget(widget->name);
  if (w == nullptr) return;
  // The flag carries over from one property to the next, so the order of the list matters. After a
  // property with the value "False", a "sensitive" property without a value of its own disables
  // the widget; as the first property it would enable it.
  bool flag = true;
  for (DescProperty *p = widget->property_list; p != nullptr; p = p->next) {
    if (p->value != nullptr) {
      if (std::strcmp(p->value, "False") == 0) flag = false;
      if (std::strcmp(p->value, "True") == 0) flag = true;
    }
    const char *name = p->name != nullptr ? p->name : "";
    if (std::strcmp(name, "sensitive") == 0) {
      gtk_widget_set_sensitive(w, flag);
    } else if (std::strcmp(name, "toggled") == 0) {
      if (GTK_IS_TOGGLE_BUTTON(w)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), flag);
    } else if (std::strcmp(name, "visible") == 0) {
      // Visibility reads the property's own value instead of the carried flag, so a missing or
      // different value changes nothing.
      if (g_strcmp0(p->value, "True") == 0) gtk_widget_show(w);
      if (g_strcmp0(p->value, "False") == 0) gtk_widget_hide(w);
    } else if (std::strcmp(name, "halign") == 0) {
      if (g_strcmp0(p->value, "fill") == 0) gtk_widget_set_halign(w, GTK_ALIGN_FILL);
      if (g_strcmp0(p->value, "end") == 0) gtk_widget_set_halign(w, GTK_ALIGN_END);
    } else if (std::strcmp(name, "text") == 0) {
      ApplyTextProperty(w, widget, p);
    } else if (std::strcmp(name, "update") == 0) {
      ApplyUpdateProperty(w, widget, p);
    }
  }
}

}  // extern "C"
