// Widget binding of the dialog controller: reading option values for
// widgets, writing widget values into the option store, refreshing the
// widgets whose options changed, the connect, init and special operations of
// every widget kind with their signal handlers and input checks, and the
// dialog snapshots behind Cancel and Restore. Widgets are addressed by their
// builder name; an absent name makes an operation do nothing.
#pragma once

#include <gtk/gtk.h>

#include "common/export.h"
#include "panel/controller/controller.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Option values as widgets read them.

// The current value of `text` (up to its first "," or ":") when given, else
// of option `id`'s value string; owned, or null when there is none.
TELV_EXPORT char *GetCurrOpt(KelpanData *store, int id, const char *text);
// The current value as a decimal integer, or `def`.
TELV_EXPORT int GetCurrOptInt(int id, int def);
// The current value as a number read in the C notation, or `def`.
TELV_EXPORT double GetCurrOptDouble(int id, double def);
// The store's value string of `id` (owned) or null.
TELV_EXPORT char *GetOptionList(KelpanData *store, int id);
// A copy of the store's named UI value, or null.
TELV_EXPORT char *GetQXUIValue(const char *name);
// Splits a choice token "name<n>" into the name (owned, out) and returns n
// (0 without "<").
TELV_EXPORT int GetValue(int id, const char *token, char **name);
// The sum of the disable counts in `text` (or in the option's value string);
// -1 when there is no string. Saturates at INT_MAX.
TELV_EXPORT int GetCurrDisable(int id, const char *text);
// 1 when the current value of `text` (or of the option) is "True" in any case.
TELV_EXPORT int GetActive(int id, const char *text);
// The first property named `name` (exact), or null.
TELV_EXPORT DescProperty *FindProperty(DescProperty *list, const char *name);

// ---------------------------------------------------------------------------
// Writing widget values into the store; each refreshes the widgets of the
// options that changed.

TELV_EXPORT void UpdateData(int id, const char *text);
TELV_EXPORT void UpdateDataInt(int id, int n);
TELV_EXPORT void UpdateDataDouble(int id, double x);
TELV_EXPORT void UpdateDataCheck(int id, int flag);
TELV_EXPORT void UpdateDataCombo(int id, const char *combo_name);

// ---------------------------------------------------------------------------
// Refreshing widgets from the store.

// Refreshes the widgets of every option named in `change_list` (decimal IDs
// joined by ",", ended by the end or a newline; "NoChange" and null: nothing).
TELV_EXPORT void UpdateWidget(int id, const char *change_list);
TELV_EXPORT void UpdateAllPPDWidgets(const char *change_list);
TELV_EXPORT void FindUpdateWidget(const char *change_list);
TELV_EXPORT void UpdatePropPPDWidgets(int id);
TELV_EXPORT void DealIDFunctions(DescFunction *functions, int id);
TELV_EXPORT void UpdateVorzComboWidget(int id, const char *combo_name);
TELV_EXPORT void GetOptToGList(int id, const char *combo_name);
TELV_EXPORT int SetVorzWidgetSensitive(int id, const char *check_name);
TELV_EXPORT void SetEntryText(DescWidget *widget);
TELV_EXPORT void SetTextview(DescWidget *widget);
TELV_EXPORT void SetSpinButtonValue(DescWidget *widget);
TELV_EXPORT void UpdateEntryWidget(int id, const char *entry_name);
TELV_EXPORT void UpdatePropGeneralWidgets(int which);
// Refreshes the general widgets and the widgets of every option and every
// loaded function (after loading and after Restore).
TELV_EXPORT void RefreshEveryWidget(void);
TELV_EXPORT void UpdateFunctionWidget(DescConflict *rules);
TELV_EXPORT void SetWidgetStatus(DescWidget *widget);

// Display texts of option values (value to text and back); null when the
// key-text lists have none.
TELV_EXPORT const char *ValueDisplayText(int id, const char *value);
TELV_EXPORT const char *DisplayTextValue(int id, const char *text);

// ---------------------------------------------------------------------------
// Widget access by builder name.

TELV_EXPORT void SetWidgetSensitive(const char *name, int flag);
TELV_EXPORT void ShowWidget(const char *name);
TELV_EXPORT void HideWidget(const char *name);
TELV_EXPORT void SetActiveCheckButton(const char *name, int flag);
TELV_EXPORT void SetActiveRadioButton(const char *const *names, int index);
TELV_EXPORT void SetSpinButton(const char *name, int n);
TELV_EXPORT double GetSpinButtonValue(const char *name);
TELV_EXPORT const char *GetTextEntry(const char *name);
TELV_EXPORT void SetTextEntry(const char *name, const char *text);
TELV_EXPORT void SetTextMaxLength(const char *name, int n);
TELV_EXPORT void SetEntryVisibility(const char *name);
TELV_EXPORT void SetCursolPosition(const char *name, int position);
TELV_EXPORT char *GetTextofTextView(const char *name);
TELV_EXPORT void SetTextofTextView(const char *name, const char *text, int length);
TELV_EXPORT void SetTextToLabel(const char *name, const char *text);
TELV_EXPORT void SetButtonLabel(const char *name, const char *text);
TELV_EXPORT void SetGListToCombo(const char *name, GList *texts, const char *current);

// ---------------------------------------------------------------------------
// Widget kinds: connect, init and special operations.

TELV_EXPORT void ConnectCheckbuttonSignal(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void ConnectRadiobuttonSignal(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void ConnectComboSignal(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void ConnectSpinbuttonSignal(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void ConnectEntrySignal(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void ConnectTextviewSignal(GtkBuilder *builder, KelpanData *store, DescWidget *w);

TELV_EXPORT void InitCheckbutton(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void InitEntry(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void InitTextview(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void InitSpinbutton(GtkBuilder *builder, KelpanData *store, DescWidget *w);
TELV_EXPORT void InitLabel(GtkBuilder *builder, KelpanData *store, DescWidget *w);

TELV_EXPORT void CheckbuttonSpecialFunction(KelpanData *store, const char *name);
TELV_EXPORT void ComboSpecialFunction(KelpanData *store, const char *name);
TELV_EXPORT void EntrySpecialFunction(KelpanData *store, const char *name);
TELV_EXPORT void RadiobuttonSpecialFunction(KelpanData *store, const char *name);
TELV_EXPORT void SpinbuttonSpecialFunction(KelpanData *store, const char *name);

// Input checks of entries and text views.
TELV_EXPORT void CheckEnter(const char *entry_name, const char *numeric, int max_length);
TELV_EXPORT void CheckDigit(const char *entry_name);
TELV_EXPORT void CheckTextView(const char *view_name, int max_length);

// Commits the text of every described entry of dialog `dialog` to its option
// (before an accept check, so that OK by Enter keeps what was typed).
TELV_EXPORT void CommitDialogEntries(const char *dialog);

TELV_EXPORT extern const char *const g_dataname_button_name[3];
TELV_EXPORT extern const char *const g_holdqueue_dataname_button_name[3];

// ---------------------------------------------------------------------------
// Dialog snapshots and Restore.

TELV_EXPORT void SaveTopWidgetData(const char *dialog);
TELV_EXPORT void RestoreTopWidgetData(const char *dialog);
TELV_EXPORT void FreeTopWidgetSaveData(const char *dialog);
// Restores a dialog's snapshot and refreshes the widgets of what changed.
TELV_EXPORT void RestoreTopWidgetDataAndRefresh(const char *dialog);
TELV_EXPORT void RestoreDefault(void);
TELV_EXPORT void RestoreDefaultData(KelpanData *store);

#ifdef __cplusplus
}
#endif
