// Data-file paths and the panel's message catalogue.
#include "panel/controller/paths.h"

#include <glib.h>
#include <libintl.h>

#include <cstring>
#include <memory>

namespace telv::panel {

// Builds data-file paths, vets PC file names and looks up panel texts through gettext, where each
// lookup first makes sure that the panel's domain is bound to its locale folder.
std::string BuildPath(const char *dir, const char *name) {
  std::unique_ptr<char, decltype(&g_free)> path(g_build_filename(dir, name, nullptr), &g_free);
  // The std::string copies the text before the pointer frees the GLib buffer.
  return path.get();
}

std::string DataPath(const char *name) {
  return BuildPath(DataDir(), name);
}

bool IsSafePcFileName(const char *pc_file_name) {
  if (pc_file_name == nullptr || *pc_file_name == '\0') return false;
  if (std::strchr(pc_file_name, '/') != nullptr) return false;
  if (std::strcmp(pc_file_name, ".") == 0 || std::strcmp(pc_file_name, "..") == 0) return false;
  // Room for ".res" within the usual file-name limit of 255 bytes.
  return std::strlen(pc_file_name) <= 251;
}

const char *BoundTextDomain() {
  // The static's initialiser runs once, even with concurrent first callers.
  static const bool bound = [] {
    bindtextdomain(kTextDomain, LocaleDir());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    return true;
  }();
  (void)bound;
  return kTextDomain;
}

const char *Translate(const char *msgid) {
  return dgettext(BoundTextDomain(), msgid);
}

}  // namespace telv::panel
