// Key-text lists: the display texts of option values, read from the panel's
// ".res" files and translated through the panel's message catalogue.
#pragma once

#include <glib.h>

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// One list: a tree from key to untranslated text; both strings are owned.
typedef struct KeyTextList {
  GTree *tree;
} KeyTextList;

// Loads the model list (`dir` + PC file name + ".res", when that is a regular
// file and the name is safe) and the common list (`dir` + "common_telv.res"),
// freeing lists held before. `dir` null means the installed data folder.
TELV_EXPORT void InitKeyTextList(const char *dir, const char *pc_file_name);

// Frees both lists.
TELV_EXPORT void FreeResource(void);

// Frees one list; accepts null.
TELV_EXPORT void FreeKeyTextList(KeyTextList *list);

// The translated text of `key`: model list first, then the common list; null
// when neither has it. The result is not owned by the caller.
TELV_EXPORT const char *NameToTextByName(const char *key);

// The display text of value `value` of option `id`: the finishing and
// number-up options through their tables (the finishing ones follow the page
// orientation), any other option when a loaded function shows it, through
// the key "<keyword>_<value>". Null when there is none; not owned.
TELV_EXPORT const char *NameToText(int id, const char *value);

// The value of option `id` that `text` displays, or null; not owned (it
// points into a table or the store's PPD model).
TELV_EXPORT const char *TextToName(int id, const char *text);

#ifdef __cplusplus
}
#endif

#include <string>
#include <vector>

namespace telv::panel {

// One row of a value table: an option value (a string literal) and the key
// of its display text.
struct KeyTextEntry {
  const char *value;
  std::string key;
};

// The staple-location, binding-edge and booklet tables for the current page
// orientation.
std::vector<KeyTextEntry> GetStapleLocationStrTextTbl();
std::vector<KeyTextEntry> GetBindEdgeStrTextTbl();
std::vector<KeyTextEntry> GetBookletStrTextTbl();

// Parses one ".res" file; null when it is missing or not a key-text list.
KeyTextList *LoadKeyTextList(const char *path);

// Looks `key` up in one list and translates it; null when absent.
const char *LookupKeyText(const KeyTextList *list, const char *key);

}  // namespace telv::panel
