// libxml2 bound at run time: the panel must load in hosts that have no libxml2
// linked in, and it must not touch the parser's process-wide settings.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// The binding table. The first nine members keep the established order; the
// members after them are what the controller needs to parse safely: xmlFree for
// strings that libxml2 allocated and xmlReadFile for parsing with options
// (no entity expansion, no network, blank nodes dropped per document).
typedef struct LibxmlInfo {
  void *handle;
  int (*xmlKeepBlanksDefault)(int);
  xmlDocPtr (*xmlParseFile)(const char *);
  xmlNodePtr (*xmlDocGetRootElement)(const xmlDoc *);
  int (*xmlStrcmp)(const xmlChar *, const xmlChar *);
  xmlChar *(*xmlGetProp)(const xmlNode *, const xmlChar *);
  xmlChar *(*xmlNodeGetContent)(const xmlNode *);
  void (*xmlFreeDoc)(xmlDocPtr);
  void (*xmlCleanupParser)(void);
  xmlFreeFunc *xmlFree;  // address of libxml2's exported deallocator variable
  xmlDocPtr (*xmlReadFile)(const char *, const char *, int);
} LibxmlInfo;

// The binding in use, or null when libxml2 is not bound.
TELV_EXPORT extern LibxmlInfo *g_libxml_info;

// Binds libxml2 by the first library name of `names` (null-terminated list)
// that opens; null names means the standard list. Returns 0 when every symbol
// was found (g_libxml_info then holds the table), -1 otherwise.
TELV_EXPORT int BindLibxml(const char *const *names);

// Unbinds libxml2 and frees the table. Accepts an unbound state.
TELV_EXPORT void UnbindLibxml(void);

#ifdef __cplusplus
}
#endif

namespace telv::panel {

// Parses an XML file through the binding without entity expansion, without
// network access and without whitespace-only text nodes. Null on failure.
xmlDocPtr ReadXmlFile(const char *path);

// An owned copy of an attribute (g_free it), or null when absent.
char *CopyProp(const xmlNode *node, const char *name);

// An owned copy of an element's text content (g_free it), or null.
char *CopyContent(const xmlNode *node);

// True when the node is an element whose name equals `name` exactly.
bool IsElement(const xmlNode *node, const char *name);

}  // namespace telv::panel
