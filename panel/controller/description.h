// In-memory form of the dialog description file: which printer functions the
// panel offers, which widgets belong to them, which option each widget edits,
// and the dialogs and notebooks of the UI. The records are plain C structs
// (fields in a fixed order, lists linked through a trailing next field) so that
// other parts of the library and C callers can walk them.
#pragma once

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DescKey {
  char *name;
  char *value;
  char *type;
  struct DescKey *next;
} DescKey;

typedef struct DescShowWidget {
  char *name;
  struct DescShowWidget *next;
} DescShowWidget;

typedef struct DescProperty {
  char *name;
  char *value;
  char *id;
  char *res;
  char *def;
  struct DescProperty *next;
} DescProperty;

typedef struct DescCondition {
  char *value;
  char *id;
  char *update;
  char *widget;
  struct DescCondition *next;
} DescCondition;

typedef struct DescSignal {
  char *name;
  char *id;
  char *widget;
  DescCondition *condition_list;
  struct DescSignal *next;
} DescSignal;

// Data that a widget kind's connect operation attaches to a widget record; the
// record owns it and frees it through `free_func`.
typedef struct DescSignalData {
  void *data;
  void (*free_func)(void *);
} DescSignalData;

typedef struct DescWidget {
  char *name;
  char *type;
  char *func;
  DescProperty *property_list;
  DescSignal *signal_list;
  DescSignalData *signal_data;
  struct DescWidget *next;
} DescWidget;

typedef struct DescConflict {
  char *widget;
  char *id;
  char *value;
  char *type;
  DescWidget *widget_list;
  struct DescConflict *next;
} DescConflict;

typedef struct DescFunction {
  char *name;
  DescKey *id;
  DescKey *key_list;
  DescShowWidget *show_widget_list;
  DescWidget *widget_list;
  DescConflict *conflict_list;
  struct DescFunction *next;
} DescFunction;

// Button kinds of a dialog.
enum {
  DESC_BUTTON_OK = 0,
  DESC_BUTTON_CANCEL,
  DESC_BUTTON_RESTORE,
  DESC_BUTTON_SAVE,
  DESC_BUTTON_PRINT
};

typedef struct DescButton {
  char *name;
  int kind;
  char *value;
  struct DescButton *next;
} DescButton;

// Special-widget kinds.
enum { DESC_SPECIAL_NOTEBOOK = 0, DESC_SPECIAL_DIALOG = 1 };

typedef struct DescSpecial {
  char *name;
  int kind;
  char *parent;
  int accept;  // the mode of the last ShowDialog; 0 after a cancel
  DescButton *button_list;
  DescConflict *conflict_list;
  struct DescSpecial *next;
} DescSpecial;

typedef struct DescFile {
  DescFunction *func_list;
  DescSpecial *special_list;
  DescFunction *common_list;
} DescFile;

// Parses the description file at `path` (input). Returns the records (free
// them with FreeConfigfileData) or null when the file cannot be parsed, has no
// "configuration" element, or that element is empty. Needs libxml2 bound.
TELV_EXPORT DescFile *ParseConfigureFile(const char *path);

// Each frees a whole list with everything it owns; all accept null.
TELV_EXPORT void FreeConfigfileData(DescFile *data);
TELV_EXPORT void FreeFuncList(DescFunction *list);
TELV_EXPORT void FreeKeyList(DescKey *list);
TELV_EXPORT void FreeShowWidgetList(DescShowWidget *list);
TELV_EXPORT void FreeWidgetList(DescWidget *list);
TELV_EXPORT void FreePropertyList(DescProperty *list);
TELV_EXPORT void FreeSignalList(DescSignal *list);
TELV_EXPORT void FreeConditionList(DescCondition *list);
TELV_EXPORT void FreeConflictList(DescConflict *list);
TELV_EXPORT void FreeSpecialWidget(DescSpecial *list);
TELV_EXPORT void FreeButtonList(DescButton *list);

#ifdef __cplusplus
}
#endif
