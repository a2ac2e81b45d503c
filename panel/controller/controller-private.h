// Internal helpers shared by the controller's files.
#pragma once

#include <string>

#include "panel/controller/controller.h"
#include "panel/controller/xml-binding.h"

namespace telv::panel {

// Option IDs the controller reads by number.
enum : int {
  kIdQxJobExecMode = 28,
  kIdDataName = 1004,
  kIdSecuredDocName = 1008,
  kIdJobAccount = 1011,
  kIdSpecialFunc = 1016,
  kIdDisableJobAccountBw = 1025,
  kIdUsType = 1032,
  kIdHoldQueueDataName = 1076,
  kIdPcFileName = 1108,
  kIdUserAuthentication = 1126,
  kIdOrientationRequested = 2006,
};

// The widget of the builder named `name`, or null.
GtkWidget *BuilderWidget(const char *name);

// The first special widget named `name` (case-insensitive) of `kind`, or of
// any kind when kind is -1.
DescSpecial *FindSpecial(const char *name, int kind);

// The main settings dialog: the first described dialog whose parent is the
// host's main window.
DescSpecial *FindMainDialog();

// The current value of an option: its value string up to the first "," or
// ":"; "" when the option has none (`found` tells which).
std::string CurrentValue(int id, bool *found = nullptr);

// Shows or hides a builder widget by name; absent names are skipped.
void SetWidgetVisible(const char *name, bool visible);

// Quits the nested loops of open dialogs and forgets them (at shutdown).
void EndDialogLoops();

// Frees the shallow copies of the loaded-function list.
void FreeLoadFunc();

}  // namespace telv::panel
