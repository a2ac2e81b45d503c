// Reader of the dialog description file.
#include "panel/controller/description.h"

#include <glib.h>

#include <cstdio>
#include <cstring>

#include "panel/controller/xml-binding.h"

namespace telv::panel {
namespace {

// Appends `item` at the end of a list linked through `next`.
template <typename T>
void Append(T **list, T *item) {
  while (*list != nullptr) list = &(*list)->next;
  *list = item;
}

// The three texts belong to the record and are released with g_free in FreeKeyList. A field added
// here needs its own g_free there; the same pairing holds for the other record types below.
DescKey *ParseKey(const xmlNode *node) {
  auto *key = g_new0(DescKey, 1);
  key->name = CopyProp(node, "name");
  key->value = CopyProp(node, "value");
  key->type = CopyProp(node, "type");
  return key;
}

DescProperty *ParseProperty(const xmlNode *node) {
  auto *prop = g_new0(DescProperty, 1);
  prop->name = CopyProp(node, "name");
  prop->value = CopyProp(node, "value");
  prop->id = CopyProp(node, "id");
  prop->res = CopyProp(node, "res");
  prop->def = CopyProp(node, "def");
  return prop;
}

// A signal or condition may leave here with a null id. For the widgets of a function,
// FillMissingIds supplies it once the whole function has been read.
DescSignal *ParseSignal(const xmlNode *node) {
  auto *sig = g_new0(DescSignal, 1);
  sig->name = CopyProp(node, "name");
  sig->id = CopyProp(node, "id");
  sig->widget = CopyProp(node, "widget");
  for (const xmlNode *c = node->children; c != nullptr; c = c->next) {
    if (!IsElement(c, "condition")) continue;
    auto *cond = g_new0(DescCondition, 1);
    cond->value = CopyProp(c, "value");
    cond->id = CopyProp(c, "id");
    cond->update = CopyProp(c, "update");
    cond->widget = CopyProp(c, "widget");
    Append(&sig->condition_list, cond);
  }
  return sig;
}

DescWidget *ParseWidget(const xmlNode *node) {
  auto *w = g_new0(DescWidget, 1);
  w->name = CopyProp(node, "name");
  w->type = CopyProp(node, "type");
  w->func = CopyProp(node, "func");
  for (const xmlNode *c = node->children; c != nullptr; c = c->next) {
    if (IsElement(c, "property"))
      Append(&w->property_list, ParseProperty(c));
    else if (IsElement(c, "signal"))
      Append(&w->signal_list, ParseSignal(c));
  }
  return w;
}

// The nested widget elements are read with the same ParseWidget as those of a function, but
// FillMissingIds does not run over them, so their ids stay as the file gives them.
DescConflict *ParseConflict(const xmlNode *node) {
  auto *rule = g_new0(DescConflict, 1);
  rule->widget = CopyProp(node, "widget");
  rule->id = CopyProp(node, "id");
  rule->value = CopyProp(node, "value");
  rule->type = CopyProp(node, "type");
  for (const xmlNode *c = node->children; c != nullptr; c = c->next)
    if (IsElement(c, "widget")) Append(&rule->widget_list, ParseWidget(c));
  return rule;
}

// Gives signals and conditions without an "id" the option they act on: the
// first explicit ID met so far in the widget, or the function's own ID.
void FillMissingIds(const DescFunction *func, DescWidget *widget) {
  // Null when the function has no ID element, or one without a name; signals without an id then
  // keep none.
  const char *func_id = func->id != nullptr ? func->id->name : nullptr;
  const char *fallback = nullptr;  // points into the widget's own records
  for (DescSignal *sig = widget->signal_list; sig != nullptr; sig = sig->next) {
    if (sig->id == nullptr && func_id != nullptr) sig->id = g_strdup(func_id);
    // The conditions are searched before the signal's own id, and once found the fallback also
    // serves the later signals of the widget. Take a function ID of A and a first signal without
    // an id whose conditions have ids null and B: the signal gets A and the first condition gets
    // B. A second signal with no ids at all gets A, and its conditions get B.
    if (fallback == nullptr) {
      for (const DescCondition *c = sig->condition_list; c != nullptr && fallback == nullptr;
           c = c->next)
        fallback = c->id;
      if (fallback == nullptr) fallback = sig->id;
    }
    for (DescCondition *c = sig->condition_list; c != nullptr; c = c->next)
      if (c->id == nullptr && fallback != nullptr) c->id = g_strdup(fallback);
  }
}

// Returns null for an element without child nodes, which AppendFunc then leaves out of the list.
DescFunction *ParseFunc(const xmlNode *node) {
  if (node->children == nullptr) return nullptr;
  auto *func = g_new0(DescFunction, 1);
  func->name = CopyProp(node, "name");
  for (const xmlNode *c = node->children; c != nullptr; c = c->next) {
    if (IsElement(c, "ID")) {
      // When a function has several ID elements the last one counts, so the record of an earlier
      // one is freed before it is replaced.
      FreeKeyList(func->id);
      func->id = ParseKey(c);
    } else if (IsElement(c, "key")) {
      Append(&func->key_list, ParseKey(c));
    } else if (IsElement(c, "show-widget")) {
      auto *show = g_new0(DescShowWidget, 1);
      show->name = CopyProp(c, "name");
      Append(&func->show_widget_list, show);
    } else if (IsElement(c, "widget")) {
      Append(&func->widget_list, ParseWidget(c));
    } else if (IsElement(c, "ui-conflict")) {
      Append(&func->conflict_list, ParseConflict(c));
    }
  }
  // This has to wait until all children are read, because the ID element may come after the
  // widgets that depend on it.
  for (DescWidget *w = func->widget_list; w != nullptr; w = w->next) FillMissingIds(func, w);
  return func;
}

// The position in kKinds is returned as the kind, so the order of the names must match the
// DESC_BUTTON_ values. The comparison is case-sensitive, and a missing or unknown type counts as
// an OK button.
int ButtonKind(const char *type) {
  static const char *const kKinds[] = {"OK", "Cancel", "Restore", "Save", "Print"};
  if (type == nullptr) return DESC_BUTTON_OK;
  for (int i = 0; i < static_cast<int>(G_N_ELEMENTS(kKinds)); ++i)
    if (std::strcmp(type, kKinds[i]) == 0) return i;
  return DESC_BUTTON_OK;
}

// Adds to the end of the list, so several special elements in one file build up a single list in
// file order.
void ParseSpecial(const xmlNode *node, DescSpecial **list) {
  for (const xmlNode *c = node->children; c != nullptr; c = c->next) {
    if (!IsElement(c, "special-widget")) continue;
    auto *special = g_new0(DescSpecial, 1);
    special->name = CopyProp(c, "name");
    special->parent = CopyProp(c, "parent");
    char *type = CopyProp(c, "type");
    // Any type other than exactly "dialog", a missing one included, makes a notebook. Buttons and
    // conflict rules are read for dialogs only.
    special->kind = g_strcmp0(type, "dialog") == 0 ? DESC_SPECIAL_DIALOG : DESC_SPECIAL_NOTEBOOK;
    g_free(type);
    if (special->kind == DESC_SPECIAL_DIALOG) {
      for (const xmlNode *b = c->children; b != nullptr; b = b->next) {
        if (IsElement(b, "button")) {
          auto *button = g_new0(DescButton, 1);
          button->name = CopyProp(b, "name");
          char *kind = CopyProp(b, "type");
          button->kind = ButtonKind(kind);
          g_free(kind);
          button->value = CopyProp(b, "value");
          // Buttons are kept newest first.
          button->next = special->button_list;
          special->button_list = button;
        } else if (IsElement(b, "ui-conflict")) {
          Append(&special->conflict_list, ParseConflict(b));
        }
      }
    }
    Append(list, special);
  }
}

void AppendFunc(DescFunction **list, const xmlNode *node) {
  DescFunction *func = ParseFunc(node);
  if (func != nullptr) Append(list, func);
}

}  // namespace
}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

// BindLibxml must have succeeded before this call, since every libxml2 function is reached through
// g_libxml_info. The caller owns the result and releases it with FreeConfigfileData; null stands
// for any failure.
DescFile *ParseConfigureFile(const char *path) {
  if (g_libxml_info == nullptr) return nullptr;
  xmlDocPtr doc = ReadXmlFile(path);
  if (doc == nullptr) return nullptr;
  const xmlNode *root = g_libxml_info->xmlDocGetRootElement(doc);
  if (root == nullptr) {
    std::fputs("empty document\n", stderr);
    g_libxml_info->xmlFreeDoc(doc);
    return nullptr;
  }
  while (root != nullptr && !IsElement(root, "configuration")) root = root->next;
  // A configuration element without any child node is treated as a failure, not as an empty
  // description, so InitAllFiles reports -1 for it.
  if (root == nullptr || root->children == nullptr) {
    g_libxml_info->xmlFreeDoc(doc);
    return nullptr;
  }
  auto *data = g_new0(DescFile, 1);
  for (const xmlNode *c = root->children; c != nullptr; c = c->next) {
    if (IsElement(c, "function")) {
      AppendFunc(&data->func_list, c);
    } else if (IsElement(c, "special")) {
      ParseSpecial(c, &data->special_list);
    } else if (IsElement(c, "common")) {
      for (const xmlNode *f = c->children; f != nullptr; f = f->next)
        if (IsElement(f, "function")) AppendFunc(&data->common_list, f);
    }
  }
  // The records own their texts, which are released separately with g_free, so the document is no
  // longer needed once the lists are built.
  g_libxml_info->xmlFreeDoc(doc);
  return data;
}

// Frees the whole list, not just one record. The link is read before its record goes, and a null
// list is simply skipped, which lets callers pass fields that were never filled. The other list
// functions below work the same way.
void FreeKeyList(DescKey *list) {
  while (list != nullptr) {
    DescKey *next = list->next;
    g_free(list->name);
    g_free(list->value);
    g_free(list->type);
    g_free(list);
    list = next;
  }
}

void FreeShowWidgetList(DescShowWidget *list) {
  while (list != nullptr) {
    DescShowWidget *next = list->next;
    g_free(list->name);
    g_free(list);
    list = next;
  }
}

void FreePropertyList(DescProperty *list) {
  while (list != nullptr) {
    DescProperty *next = list->next;
    g_free(list->name);
    g_free(list->value);
    g_free(list->id);
    g_free(list->res);
    g_free(list->def);
    g_free(list);
    list = next;
  }
}

void FreeConditionList(DescCondition *list) {
  while (list != nullptr) {
    DescCondition *next = list->next;
    g_free(list->value);
    g_free(list->id);
    g_free(list->update);
    g_free(list->widget);
    g_free(list);
    list = next;
  }
}

void FreeSignalList(DescSignal *list) {
  while (list != nullptr) {
    DescSignal *next = list->next;
    g_free(list->name);
    g_free(list->id);
    g_free(list->widget);
    FreeConditionList(list->condition_list);
    g_free(list);
    list = next;
  }
}

void FreeWidgetList(DescWidget *list) {
  while (list != nullptr) {
    DescWidget *next = list->next;
    g_free(list->name);
    g_free(list->type);
    g_free(list->func);
    FreePropertyList(list->property_list);
    FreeSignalList(list->signal_list);
    // The parser leaves signal_data null, so it is present only if something attached it after
    // loading. The payload goes first, through its own free_func when there is one, because the
    // holder carries both pointers.
    if (list->signal_data != nullptr) {
      if (list->signal_data->free_func != nullptr)
        list->signal_data->free_func(list->signal_data->data);
      g_free(list->signal_data);
    }
    g_free(list);
    list = next;
  }
}

// The nested widgets belong to the rule, so they go through FreeWidgetList together with their
// properties, signals and attached signal data.
void FreeConflictList(DescConflict *list) {
  while (list != nullptr) {
    DescConflict *next = list->next;
    g_free(list->widget);
    g_free(list->id);
    g_free(list->value);
    g_free(list->type);
    FreeWidgetList(list->widget_list);
    g_free(list);
    list = next;
  }
}

void FreeFuncList(DescFunction *list) {
  while (list != nullptr) {
    DescFunction *next = list->next;
    g_free(list->name);
    FreeKeyList(list->id);
    FreeKeyList(list->key_list);
    FreeShowWidgetList(list->show_widget_list);
    FreeWidgetList(list->widget_list);
    FreeConflictList(list->conflict_list);
    g_free(list);
    list = next;
  }
}

void FreeButtonList(DescButton *list) {
  while (list != nullptr) {
    DescButton *next = list->next;
    g_free(list->name);
    g_free(list->value);
    g_free(list);
    list = next;
  }
}

// Serves dialogs and notebooks alike: for a notebook the button and conflict lists are still null,
// and freeing them does nothing.
void FreeSpecialWidget(DescSpecial *list) {
  while (list != nullptr) {
    DescSpecial *next = list->next;
    g_free(list->name);
    g_free(list->parent);
    FreeButtonList(list->button_list);
    FreeConflictList(list->conflict_list);
    g_free(list);
    list = next;
  }
}

// Null is accepted, so CloseController can call this after a failed load. Widget handlers may hold
// pointers to these records, which is why CloseController destroys the dialog windows first and
// clears g_config_file_data afterwards.
void FreeConfigfileData(DescFile *data) {
  if (data == nullptr) return;
  FreeSpecialWidget(data->special_list);
  FreeFuncList(data->func_list);
  FreeFuncList(data->common_list);
  g_free(data);
}

}  // extern "C"
