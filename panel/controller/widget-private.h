// Internal helpers of the widget-binding files.
#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "panel/controller/description.h"

namespace telv::panel {

// Frees strings from the store and from GLib (GLib allocates with malloc).
struct GFreeDeleter {
  void operator()(void *p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// The text up to its first "," or ":" (empty for null).
std::string CurrentPart(const char *text);

// The store's value string of option `id`, or null.
GCharPtr OptionString(int id);

// `id` when it names a PPD option, else -1.
int PpdKeywordId(int id);

// The loaded or common function whose widget list holds `widget`, or null.
DescFunction *OwningFunction(const DescWidget *widget);

// The option ID a widget's signal edits: its "id", else the function's ID.
int SignalOptionId(const DescWidget *widget, const char *id_name);

// What a widget's handlers need, attached to its description record by the
// connect operation of its kind (the record frees it).
struct SignalData {
  int id = -1;
  std::string widget_name;
  int max_length = 0;
  std::string numeric;                        // the "numeric" property's value
  const DescCondition *conditions = nullptr;  // buttons, borrowed
  const char *dialog = nullptr;               // buttons, borrowed
  const char *on_value = nullptr;             // toggles, borrowed
  const char *off_value = nullptr;            // toggles, borrowed
};

// The signal data of a widget record, or null.
SignalData *SignalDataOf(const DescWidget *widget);

// The maximum length a "length" property gives (0 without it).
int MaxLengthOf(const DescWidget *widget);

}  // namespace telv::panel
