// Loading and lookup of the key-text lists.
#include "panel/controller/keytext.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "panel/controller/paths.h"
#include "panel/controller/xml-binding.h"

namespace {

KeyTextList *g_model_list = nullptr;
KeyTextList *g_common_list = nullptr;

int CompareKeys(gconstpointer a, gconstpointer b, gpointer) {
  return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

bool NameIs(const xmlNode *node, const char *name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE &&
         g_ascii_strcasecmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

bool IsRegularFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace telv::panel {

KeyTextList *LoadKeyTextList(const char *path) {
  xmlDocPtr doc = ReadXmlFile(path);
  if (doc == nullptr) return nullptr;
  // The list must be the document's very first node: a comment or processing
  // instruction before it means this is not one of our files.
  const xmlNode *root = doc->children;
  if (!NameIs(root, "KeyTextList")) {
    g_libxml_info->xmlFreeDoc(doc);
    return nullptr;
  }
  auto *list = g_new0(KeyTextList, 1);
  // The tree owns keys and texts; replacing a key frees the old pair.
  list->tree = g_tree_new_full(CompareKeys, nullptr, g_free, g_free);
  for (const xmlNode *item = root->children; item != nullptr; item = item->next) {
    if (!NameIs(item, "Item")) continue;
    char *key = CopyProp(item, "key");
    char *text = CopyContent(item);
    if (key == nullptr || text == nullptr || *text == '\0') {
      g_free(key);
      g_free(text);
      continue;
    }
    g_tree_replace(list->tree, key, text);
  }
  g_libxml_info->xmlFreeDoc(doc);
  return list;
}

const char *LookupKeyText(const KeyTextList *list, const char *key) {
  if (list == nullptr || key == nullptr) return nullptr;
  auto *text = static_cast<const char *>(g_tree_lookup(list->tree, key));
  return text == nullptr ? nullptr : Translate(text);
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

void InitKeyTextList(const char *dir, const char *pc_file_name) {
  FreeResource();
  if (dir == nullptr) dir = DataDir();
  // A PC file name comes from the PPD: one with "/" or ".." must not lead
  // the panel to read files outside its data folder.
  if (IsSafePcFileName(pc_file_name)) {
    std::string model = BuildPath(dir, (std::string(pc_file_name) + ".res").c_str());
    if (IsRegularFile(model)) g_model_list = LoadKeyTextList(model.c_str());
  }
  g_common_list = LoadKeyTextList(BuildPath(dir, "common_telv.res").c_str());
}

void FreeKeyTextList(KeyTextList *list) {
  if (list == nullptr) return;
  g_tree_destroy(list->tree);
  g_free(list);
}

void FreeResource(void) {
  FreeKeyTextList(g_model_list);
  FreeKeyTextList(g_common_list);
  g_model_list = nullptr;
  g_common_list = nullptr;
}

const char *NameToTextByName(const char *key) {
  const char *text = LookupKeyText(g_model_list, key);
  return text != nullptr ? text : LookupKeyText(g_common_list, key);
}

}  // extern "C"
