// Connect operations and signal handlers of the option widgets. Every
// handler runs only when the signal-suppression counter was free, so that
// the controller's own widget changes do not loop back into the store.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "panel/controller/controller-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

using namespace telv::panel;

namespace {

// Holds the suppression counter for the lifetime of a handler.
class HandlerGuard {
 public:
  // SigDisable raises the counter before its result is tested, so 1 means nobody held it until
  // now. With another result a surrounding section already holds it, and the handler must leave
  // the store alone.
  HandlerGuard() : free_(SigDisable() == 1) {}
  // The counter is released on every way out, including the early returns of handlers that found
  // it taken.
  ~HandlerGuard() { SigEnable(); }
  // A copy would call SigEnable twice for one SigDisable and unbalance the counter.
  HandlerGuard(const HandlerGuard &) = delete;
  HandlerGuard &operator=(const HandlerGuard &) = delete;
  bool free() const { return free_; }

 private:
  bool free_;
};

// Creates the widget's signal data (replacing older data) and returns it.
SignalData *AttachSignalData(DescWidget *widget) {
  if (widget->signal_data != nullptr) {
    // The data is a C++ object and the holder is GLib memory, so the data goes through its own
    // free_func first and the holder through g_free afterwards. In the other order free_func would
    // be read from freed memory.
    if (widget->signal_data->free_func != nullptr)
      widget->signal_data->free_func(widget->signal_data->data);
    g_free(widget->signal_data);
  }
  auto *holder = g_new0(DescSignalData, 1);
  auto data = std::make_unique<SignalData>();
  data->widget_name = widget->name != nullptr ? widget->name : "";
  // From here the holder owns the data. The lambda below captures nothing, so it converts to a
  // plain function pointer, and its typed unique_ptr runs the destructor that releases the
  // strings; g_free on the data would not.
  holder->data = data.release();
  holder->free_func = [](void *p) {
    std::unique_ptr<SignalData> owned(static_cast<SignalData *>(p));
  };
  widget->signal_data = holder;
  return static_cast<SignalData *>(holder->data);
}

GtkWidget *WidgetOf(const DescWidget *widget) {
  return widget->name != nullptr ? BuilderWidget(widget->name) : nullptr;
}

bool Named(const DescSignal *sig, const char *name) {
  return sig != nullptr && g_strcmp0(sig->name, name) == 0;
}

void OnComboChanged(GtkComboBox *, gpointer user) {
  HandlerGuard guard;
  auto *d = static_cast<SignalData *>(user);
  if (guard.free()) UpdateDataCombo(d->id, d->widget_name.c_str());
}

void OnSpinbuttonValueChanged(GtkSpinButton *spin, gpointer user) {
  HandlerGuard guard;
  auto *d = static_cast<SignalData *>(user);
  if (guard.free()) UpdateDataDouble(d->id, gtk_spin_button_get_value(spin));
}

void OnCheckbuttonToggled(GtkToggleButton *button, gpointer user) {
  HandlerGuard guard;
  auto *d = static_cast<SignalData *>(user);
  if (!guard.free()) return;
  bool active = gtk_toggle_button_get_active(button);
  // A pair of values from the conditions is stored as text. If either is missing, the option is
  // treated as a plain switch and gets the boolean state.
  if (d->on_value != nullptr && d->off_value != nullptr)
    UpdateData(d->id, active ? d->on_value : d->off_value);
  else
    UpdateDataCheck(d->id, active);
}

void OnRadiobuttonToggled(GtkToggleButton *button, gpointer user) {
  HandlerGuard guard;
  auto *d = static_cast<SignalData *>(user);
  if (!guard.free()) return;
  bool active = gtk_toggle_button_get_active(button);
  // In a radio group GTK emits "toggled" for the button going off as well as for the one going on.
  // A button without an off_value writes nothing when it loses the selection and leaves the store
  // to the newly active one.
  if (active && d->on_value != nullptr) UpdateData(d->id, d->on_value);
  if (!active && d->off_value != nullptr) UpdateData(d->id, d->off_value);
}

void OnEntryChanged(GtkEditable *, gpointer user) {
  HandlerGuard guard;
  auto *d = static_cast<SignalData *>(user);
  // Typing is only checked here. The text reaches the store on focus-out, on Enter or through
  // CommitDialogEntries.
  if (guard.free()) CheckEnter(d->widget_name.c_str(), d->numeric.c_str(), d->max_length);
}

// Empty text is stored as well, so an option can be cleared; only a null result is skipped. The
// suppression test is left to the callers, because CommitDialogEntries commits while it holds the
// counter itself.
void CommitEntry(const SignalData *d) {
  const char *text = GetTextEntry(d->widget_name.c_str());
  if (text != nullptr) UpdateData(d->id, text);
}

gboolean OnEntryFocusOut(GtkWidget *, GdkEvent *, gpointer user) {
  HandlerGuard guard;
  if (guard.free()) CommitEntry(static_cast<SignalData *>(user));
  // FALSE lets GTK continue with its own focus-out handling, which a TRUE would cut off.
  return FALSE;
}

// Enter in an entry commits its text before the dialog's default button acts.
void OnEntryActivate(GtkEntry *, gpointer user) {
  HandlerGuard guard;
  if (guard.free()) CommitEntry(static_cast<SignalData *>(user));
}

void OnTextbufferChanged(GtkTextBuffer *, gpointer user) {
  HandlerGuard guard;
  auto *d = static_cast<SignalData *>(user);
  if (guard.free()) CheckTextView(d->widget_name.c_str(), d->max_length);
}

gboolean OnTextviewFocusOut(GtkWidget *, GdkEvent *, gpointer user) {
  HandlerGuard guard;
  auto *d = static_cast<SignalData *>(user);
  if (guard.free()) {
    GCharPtr text(GetTextofTextView(d->widget_name.c_str()));
    if (text) UpdateData(d->id, text.get());
  }
  return FALSE;
}

// On and off values of a toggle from its first signal's conditions.
void ReadToggleConditions(DescWidget *widget, SignalData *d) {
  const DescSignal *sig = widget->signal_list;
  // Without a signal the ID stays -1 and both values stay null.
  if (sig == nullptr) return;
  const char *id_name = nullptr;
  for (const DescCondition *c = sig->condition_list; c != nullptr; c = c->next) {
    // The scan does not stop at a match, so with repeated conditions the last one counts. The
    // values are borrowed from the condition records, which must outlive the signal data.
    if (g_strcmp0(c->value, "True") == 0) d->on_value = c->update;
    if (g_strcmp0(c->value, "False") == 0) d->off_value = c->update;
    if (c->id != nullptr) id_name = c->id;
  }
  // The nearest name wins: a condition's ID, then the signal's own, then the ID of the owning
  // function.
  d->id = SignalOptionId(widget, id_name != nullptr ? id_name : sig->id);
}

}  // namespace

namespace telv::panel {

SignalData *SignalDataOf(const DescWidget *widget) {
  if (widget == nullptr || widget->signal_data == nullptr) return nullptr;
  return static_cast<SignalData *>(widget->signal_data->data);
}

int MaxLengthOf(const DescWidget *widget) {
  DescProperty *p = FindProperty(widget->property_list, "length");
  if (p == nullptr) return 0;
  // A literal value wins over an option. Without one the property's "id" names the option that
  // holds the length, and its default covers an unset option: a default of "32" then gives 32, no
  // default gives 0.
  if (p->value != nullptr) return std::atoi(p->value);
  int def = p->def != nullptr ? std::atoi(p->def) : 0;
  return GetCurrOptInt(GetModID(p->id), def);
}

}  // namespace telv::panel

extern "C" {

void ConnectComboSignal(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  // The data is attached before the GTK widget is looked up, so the record carries its option ID
  // even when the builder has no such widget.
  SignalData *d = AttachSignalData(widget);
  d->id = SignalOptionId(widget, widget->signal_list ? widget->signal_list->id : nullptr);
  GtkWidget *w = WidgetOf(widget);
  if (w == nullptr || !GTK_IS_COMBO_BOX(w)) return;
  // One handler whatever the number of "changed" signals: a second one
  // would store the same value twice.
  for (const DescSignal *s = widget->signal_list; s != nullptr; s = s->next) {
    if (!Named(s, "changed")) continue;
    g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), d);
    break;
  }
}

void ConnectSpinbuttonSignal(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  SignalData *d = AttachSignalData(widget);
  d->id = SignalOptionId(widget, widget->signal_list ? widget->signal_list->id : nullptr);
  GtkWidget *w = WidgetOf(widget);
  // The description spells the signal with an underscore and GTK with a hyphen. Only the first
  // signal of the list is looked at, so "value_changed" has to stand first.
  if (w != nullptr && GTK_IS_SPIN_BUTTON(w) && Named(widget->signal_list, "value_changed"))
    g_signal_connect(w, "value-changed", G_CALLBACK(OnSpinbuttonValueChanged), d);
}

void ConnectEntrySignal(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  SignalData *d = AttachSignalData(widget);
  d->max_length = MaxLengthOf(widget);
  if (DescProperty *p = FindProperty(widget->property_list, "numeric"); p && p->value)
    d->numeric = p->value;
  GtkWidget *w = WidgetOf(widget);
  bool usable = w != nullptr && GTK_IS_ENTRY(w);
  // The entry always checks its input and commits on Enter; the signals of
  // the description name the option.
  d->id = SignalOptionId(widget, nullptr);
  // The function's ID is the fallback; each signal that names an option replaces it, so the last
  // named one stays.
  for (const DescSignal *s = widget->signal_list; s != nullptr; s = s->next)
    if (s->id != nullptr) d->id = GetModID(s->id);
  if (!usable) return;
  g_signal_connect(w, "changed", G_CALLBACK(OnEntryChanged), d);
  g_signal_connect(w, "activate", G_CALLBACK(OnEntryActivate), d);
  g_signal_connect(w, "focus-out-event", G_CALLBACK(OnEntryFocusOut), d);
}

void ConnectTextviewSignal(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  SignalData *d = AttachSignalData(widget);
  d->id = SignalOptionId(widget, widget->signal_list ? widget->signal_list->id : nullptr);
  d->max_length = MaxLengthOf(widget);
  GtkWidget *w = WidgetOf(widget);
  if (w == nullptr || !GTK_IS_TEXT_VIEW(w)) return;
  for (const DescSignal *s = widget->signal_list; s != nullptr; s = s->next) {
    // The text buffer emits "changed", not the view, while focus-out belongs to the view. Unlike
    // an entry, a text view gets a handler only for signals its description lists.
    if (Named(s, "changed"))
      g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)), "changed",
                       G_CALLBACK(OnTextbufferChanged), d);
    if (Named(s, "focus_out_event"))
      g_signal_connect(w, "focus-out-event", G_CALLBACK(OnTextviewFocusOut), d);
  }
}

void ConnectCheckbuttonSignal(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  SignalData *d = AttachSignalData(widget);
  ReadToggleConditions(widget, d);
  GtkWidget *w = WidgetOf(widget);
  if (w != nullptr && GTK_IS_TOGGLE_BUTTON(w) && Named(widget->signal_list, "toggled"))
    g_signal_connect(w, "toggled", G_CALLBACK(OnCheckbuttonToggled), d);
}

void ConnectRadiobuttonSignal(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  SignalData *d = AttachSignalData(widget);
  ReadToggleConditions(widget, d);
  GtkWidget *w = WidgetOf(widget);
  if (w != nullptr && GTK_IS_TOGGLE_BUTTON(w) && Named(widget->signal_list, "toggled"))
    g_signal_connect(w, "toggled", G_CALLBACK(OnRadiobuttonToggled), d);
}

void CommitDialogEntries(const char *dialog) {
  GtkWidget *window = dialog != nullptr ? BuilderWidget(dialog) : nullptr;
  if (window == nullptr) return;
  // Holding the counter keeps the guarded handlers quiet if a commit changes widgets. CommitEntry
  // does not test the counter, so the texts are still stored.
  SigDisable();
  for (DescFunction *f = g_load_func; f != nullptr; f = f->next) {
    for (DescWidget *w = f->widget_list; w != nullptr; w = w->next) {
      SignalData *d = SignalDataOf(w);
      GtkWidget *entry = WidgetOf(w);
      if (d == nullptr || entry == nullptr || !GTK_IS_ENTRY(entry)) continue;
      // Loaded functions can have entries in several windows; comparing top-level widgets limits
      // the commit to those in the same window as the dialog.
      if (gtk_widget_get_toplevel(entry) == gtk_widget_get_toplevel(window)) CommitEntry(d);
    }
  }
  SigEnable();
}

}  // extern "C"
