// Run-time binding of libxml2 and the few parsing helpers built on it.
#include "panel/controller/xml-binding.h"

#include <dlfcn.h>
#include <glib.h>

#include <cstring>
#include <memory>

LibxmlInfo *g_libxml_info = nullptr;

namespace {

const char *const kDefaultNames[] = {"libxml2.so.2", "libxml2.so.16", "libxml2.so", nullptr};

template <typename Fn>
bool Resolve(void *handle, const char *symbol, Fn &slot) {
  slot = reinterpret_cast<Fn>(dlsym(handle, symbol));
  return slot != nullptr;
}

// Resolves every symbol of the table from an open library.
bool ResolveAll(LibxmlInfo &info) {
  void *h = info.handle;
  return Resolve(h, "xmlKeepBlanksDefault", info.xmlKeepBlanksDefault) &&
         Resolve(h, "xmlParseFile", info.xmlParseFile) &&
         Resolve(h, "xmlDocGetRootElement", info.xmlDocGetRootElement) &&
         Resolve(h, "xmlStrcmp", info.xmlStrcmp) && Resolve(h, "xmlGetProp", info.xmlGetProp) &&
         Resolve(h, "xmlNodeGetContent", info.xmlNodeGetContent) &&
         Resolve(h, "xmlFreeDoc", info.xmlFreeDoc) &&
         Resolve(h, "xmlCleanupParser", info.xmlCleanupParser) &&
         Resolve(h, "xmlFree", info.xmlFree) && Resolve(h, "xmlReadFile", info.xmlReadFile);
}

// Frees a string that libxml2 allocated.
void FreeXmlString(xmlChar *s) {
  if (s != nullptr && g_libxml_info != nullptr && *g_libxml_info->xmlFree != nullptr)
    (*g_libxml_info->xmlFree)(s);
}

}  // namespace

extern "C" {

int BindLibxml(const char *const *names) {
  UnbindLibxml();
  if (names == nullptr) names = kDefaultNames;
  for (; *names != nullptr; ++names) {
    void *handle = dlopen(*names, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    // The first library that opens is the only one tried: a broken
    // installation is not papered over by another version.
    auto info = std::make_unique<LibxmlInfo>();
    std::memset(info.get(), 0, sizeof(LibxmlInfo));
    info->handle = handle;
    if (!ResolveAll(*info)) {
      dlclose(handle);
      return -1;
    }
    g_libxml_info = info.release();
    return 0;
  }
  return -1;
}

void UnbindLibxml(void) {
  std::unique_ptr<LibxmlInfo> info(g_libxml_info);
  g_libxml_info = nullptr;
  // xmlCleanupParser is deliberately not called: the host may use libxml2 itself.
  if (info && info->handle != nullptr) dlclose(info->handle);
}

}  // extern "C"

namespace telv::panel {

xmlDocPtr ReadXmlFile(const char *path) {
  if (g_libxml_info == nullptr || path == nullptr) return nullptr;
  // Options per document instead of the global xmlKeepBlanksDefault; entities
  // stay unexpanded and no external resource is fetched.
  return g_libxml_info->xmlReadFile(
      path, nullptr,
      XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

char *CopyProp(const xmlNode *node, const char *name) {
  if (g_libxml_info == nullptr || node == nullptr) return nullptr;
  xmlChar *value = g_libxml_info->xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
  if (value == nullptr) return nullptr;
  char *copy = g_strdup(reinterpret_cast<const char *>(value));
  FreeXmlString(value);
  return copy;
}

char *CopyContent(const xmlNode *node) {
  if (g_libxml_info == nullptr || node == nullptr) return nullptr;
  xmlChar *value = g_libxml_info->xmlNodeGetContent(node);
  if (value == nullptr) return nullptr;
  char *copy = g_strdup(reinterpret_cast<const char *>(value));
  FreeXmlString(value);
  return copy;
}

bool IsElement(const xmlNode *node, const char *name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && g_libxml_info != nullptr &&
         g_libxml_info->xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

}  // namespace telv::panel
