// Where the panel's data files and message catalogues live.
#pragma once

#include <string>

namespace telv::panel {

// The gettext domain of the panel's texts.
inline constexpr const char *kTextDomain = "libuictltelvr.1.0";

// The data folder (description, UI and key-text files) and the locale folder
// chosen when the library was built (settings/controller-settings.cpp).
const char *DataDir();
const char *LocaleDir();

// Path of `name` inside `dir`, and inside the data folder.
std::string BuildPath(const char *dir, const char *name);
std::string DataPath(const char *name);

// True when a PC file name from a PPD may name a key-text file: not empty, no
// "/", not "." or "..", and short enough for a file name with ".res" added.
bool IsSafePcFileName(const char *pc_file_name);

// Binds the panel's text domain to its locale folder (once per process; the
// process's default domain is left alone) and returns the domain.
const char *BoundTextDomain();

// The translation of `msgid` in the panel's domain.
const char *Translate(const char *msgid);

}  // namespace telv::panel
