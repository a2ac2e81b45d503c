// Small operations on builder widgets by name. Each does nothing when the
// builder has no widget of that name or of the expected kind.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "panel/controller/controller-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

using namespace telv::panel;

namespace {

// Reads and changes builder widgets by name, so callers need no GTK pointers. Each operation looks
// its widget up through Named, and those bound to one kind of widget check the type before
// casting. A missing widget makes setters do nothing and getters return null or -1.0. The combo
// setter is the involved one: it compares the present rows with the wanted texts and edits only
// the differences before it selects an entry.
GtkWidget *Named(const char *name) {
  return name != nullptr ? BuilderWidget(name) : nullptr;
}

GtkEntry *EntryNamed(const char *name) {
  GtkWidget *w = Named(name);
  return w != nullptr && GTK_IS_ENTRY(w) ? GTK_ENTRY(w) : nullptr;
}

GtkTextBuffer *BufferNamed(const char *name) {
  GtkWidget *w = Named(name);
  return w != nullptr && GTK_IS_TEXT_VIEW(w) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)) : nullptr;
}

// The combo's entries, in order.
std::vector<std::string> Entries(GtkComboBox *combo) {
  std::vector<std::string> entries;
  GtkTreeModel *model = gtk_combo_box_get_model(combo);
  GtkTreeIter it;
  for (bool more = model != nullptr && gtk_tree_model_get_iter_first(model, &it); more;
       more = gtk_tree_model_iter_next(model, &it)) {
    // gtk_tree_model_get hands out a copy of the string, which is freed after each row. A null
    // text is kept as "" so that vector indexes still match combo rows.
    gchar *text = nullptr;
    gtk_tree_model_get(model, &it, 0, &text, -1);
    entries.emplace_back(text != nullptr ? text : "");
    g_free(text);
  }
  return entries;
}

// Turns the combo's entries into `texts` with as few row changes as it takes:
// a constraint mostly takes away or gives back one or two choices, and every
// changed row makes GTK redo the combo's menu item and size.
void MergeEntries(GtkComboBoxText *combo, GList *texts) {
  std::vector<std::string> rows = Entries(GTK_COMBO_BOX(combo));
  std::vector<std::string> wanted;
  for (GList *l = texts; l != nullptr; l = l->next)
    wanted.emplace_back(static_cast<const char *>(l->data));
  // Equal lists leave the combo untouched, selection included.
  if (rows == wanted) return;
  // `rows` mirrors the combo and must change with every remove and insert, or the indexes drift
  // apart. From A,B,C to A,C: A matches, B is dropped at row 1, C matches. Back to A,B,C: C is
  // still wanted later, so it stays and B is inserted at row 1.
  size_t row = 0;  // position in the combo, which changes as rows go and come
  for (size_t i = 0; i < wanted.size(); ++i) {
    // Rows that no later wanted entry names are dropped.
    while (row < rows.size() && rows[row] != wanted[i] &&
           std::find(wanted.begin() + i, wanted.end(), rows[row]) == wanted.end()) {
      gtk_combo_box_text_remove(combo, static_cast<int>(row));
      rows.erase(rows.begin() + row);
    }
    if (row < rows.size() && rows[row] == wanted[i]) {
      ++row;
      continue;
    }
    gtk_combo_box_text_insert_text(combo, static_cast<int>(row), wanted[i].c_str());
    rows.insert(rows.begin() + row, wanted[i]);
    ++row;
  }
  // Whatever lies past the last wanted entry is surplus, such as duplicates or rows that were
  // passed over. From B,A to A,B, A is inserted in front and the old A is removed here. Going from
  // the end keeps the remaining indexes valid.
  while (rows.size() > row) {
    gtk_combo_box_text_remove(combo, static_cast<int>(rows.size() - 1));
    rows.pop_back();
  }
}

}  // namespace

extern "C" {

void SetWidgetSensitive(const char *name, int flag) {
  if (GtkWidget *w = Named(name)) gtk_widget_set_sensitive(w, flag != 0);
}

void ShowWidget(const char *name) {
  if (GtkWidget *w = Named(name)) gtk_widget_show(w);
}

void HideWidget(const char *name) {
  if (GtkWidget *w = Named(name)) gtk_widget_hide(w);
}

void SetActiveCheckButton(const char *name, int flag) {
  GtkWidget *w = Named(name);
  if (w != nullptr && GTK_IS_TOGGLE_BUTTON(w))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), flag != 0);
}

// `names` ends with a null pointer. The loop stops at it, so an index beyond the end is never
// read; an index equal to the count reaches the null itself, which Named turns away.
void SetActiveRadioButton(const char *const *names, int index) {
  if (names == nullptr || index < 0) return;
  for (int i = 0; i < index; ++i)
    if (names[i] == nullptr) return;
  SetActiveCheckButton(names[index], 1);
}

void SetSpinButton(const char *name, int n) {
  GtkWidget *w = Named(name);
  if (w != nullptr && GTK_IS_SPIN_BUTTON(w)) gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), n);
}

double GetSpinButtonValue(const char *name) {
  GtkWidget *w = Named(name);
  // A spin button that really holds -1 gives the same result as a missing one.
  if (w == nullptr || !GTK_IS_SPIN_BUTTON(w)) return -1.0;
  return gtk_spin_button_get_value(GTK_SPIN_BUTTON(w));
}

// The text belongs to the entry: don't free it, and copy it before changing the entry, as
// CheckEnter does.
const char *GetTextEntry(const char *name) {
  GtkEntry *e = EntryNamed(name);
  return e != nullptr ? gtk_entry_get_text(e) : nullptr;
}

// Null empties the entry, whereas SetTextToLabel and SetButtonLabel keep the old text on null.
void SetTextEntry(const char *name, const char *text) {
  if (GtkEntry *e = EntryNamed(name)) gtk_entry_set_text(e, text != nullptr ? text : "");
}

void SetTextMaxLength(const char *name, int n) {
  // GTK's own limit counts characters and 0 means none; the input checks
  // enforce the byte and width rules.
  if (GtkEntry *e = EntryNamed(name)) gtk_entry_set_max_length(e, n > 0 ? n : 0);
}

void SetEntryVisibility(const char *name) {
  if (GtkEntry *e = EntryNamed(name)) gtk_entry_set_visibility(e, FALSE);
}

// A negative position moves the cursor to the end. Any other also deletes everything after it:
// position 3 in "12345" leaves "123". Positions count characters, not bytes.
void SetCursolPosition(const char *name, int position) {
  GtkEntry *e = EntryNamed(name);
  if (e == nullptr) return;
  GtkEditable *ed = GTK_EDITABLE(e);
  if (position < 0) {
    gtk_editable_set_position(ed, -1);
    return;
  }
  gtk_editable_delete_text(ed, position, -1);
  gtk_editable_set_position(ed, position);
}

// Returns a new string that the caller frees with g_free, unlike GetTextEntry.
char *GetTextofTextView(const char *name) {
  GtkTextBuffer *b = BufferNamed(name);
  if (b == nullptr) return nullptr;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(b, &start, &end);
  return gtk_text_buffer_get_text(b, &start, &end, FALSE);
}

// `length` is in bytes and must end on a character boundary, since GTK expects valid UTF-8; -1
// takes the whole text. Null text empties the view.
void SetTextofTextView(const char *name, const char *text, int length) {
  if (GtkTextBuffer *b = BufferNamed(name))
    gtk_text_buffer_set_text(b, text != nullptr ? text : "", text != nullptr ? length : 0);
}

void SetTextToLabel(const char *name, const char *text) {
  GtkWidget *w = Named(name);
  if (w != nullptr && GTK_IS_LABEL(w) && text != nullptr) gtk_label_set_text(GTK_LABEL(w), text);
}

void SetButtonLabel(const char *name, const char *text) {
  GtkWidget *w = Named(name);
  if (w != nullptr && GTK_IS_BUTTON(w) && text != nullptr)
    gtk_button_set_label(GTK_BUTTON(w), text);
}

// Every element of `texts` must be a non-null string. With duplicates the first match of `current`
// is selected; without a match no entry is selected here.
void SetGListToCombo(const char *name, GList *texts, const char *current) {
  GtkWidget *w = Named(name);
  if (w == nullptr || !GTK_IS_COMBO_BOX_TEXT(w)) return;
  GtkComboBoxText *combo = GTK_COMBO_BOX_TEXT(w);
  int active = -1, index = 0;
  for (GList *l = texts; l != nullptr; l = l->next, ++index)
    if (active < 0 && current != nullptr && std::strcmp(static_cast<char *>(l->data), current) == 0)
      active = index;
  MergeEntries(combo, texts);
  // Compared after the merge, because added or removed rows can shift the active index. Skipping
  // an equal index avoids a needless selection call.
  if (active >= 0 && gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != active)
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
}

}  // extern "C"
