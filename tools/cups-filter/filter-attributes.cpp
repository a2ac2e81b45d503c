// The job attribute string that Ghostscript hands to the TELV driver
// (-sJobInfo) and the driver forwards to the job module: key=value pairs
// joined by ";". Later pairs replace earlier ones with the same key, so the
// values the filter vouches for (device keywords, the job's user) come last.
#include <strings.h>

#include <cstring>
#include <string_view>

#include "tools/cups-filter/filter.h"

namespace telv::filter {
namespace {

// Keys a job may not set: the identity the spooler authenticated, the copy
// count the filter decides, the compressed job description (which the
// driver expands in place) and the module's debug switch (which writes files
// to /tmp).
constexpr const char *kReservedKeys[] = {
    "QXJobUser",
    "QXCopies",
    "QXCompJobInfo",
    "QX_Qxpkmodule_DebugMode",
};

// Device keywords: they describe the printer and come from its PPD only.
constexpr const char *kDeviceKeys[] = {
    "QXModelMethod",      "QXModelMethod2", "QXExecuteMethod", "QXUseCSModeJobAccount",
    "QXUseCSModeSecured", "QXMaxCopies",    "QXMaxGutter",     "QXUSType",
};
constexpr const char *kDevicePrefixes[] = {"QXTbl"};

// Texts the driver and the module look for anywhere in the attribute string,
// values included: a compressed job description, a special paper name, US
// units, the capability word read by the unit conversion, and the counted
// lengths of free texts. A value from outside must not contain them.
constexpr const char *kSearchedMarkers[] = {
    "QXCompJobInfo", "QXOrgPageSize", "QXUSType",     "QXModelMethod2",
    "QXUsrNameLen",  "QXDocNameLen",  "QXJobNoteLen", "QXJobDetailsLen",
};

// PPD options that are not job settings of the device.
constexpr const char *kSkippedOptions[] = {"PageRegion"};

// Choices whose spelling in the PPD differs from the value the driver and
// the module read: resolutions carry "dpi" in a PPD.
struct ChoiceSuffix {
  const char *option;
  const char *suffix;
};
constexpr ChoiceSuffix kChoiceSuffixes[] = {{"Resolution", "dpi"}};

// Longest value taken from outside; the module keeps at most 128 bytes of
// any text it sends to the device.
constexpr size_t kMaxValueBytes = 255;

template <size_t N>
bool in_list(const char *const (&list)[N], std::string_view name) {
  for (const char *entry : list) {
    if (name.size() == std::strlen(entry) && strncasecmp(name.data(), entry, name.size()) == 0) {
      return true;
    }
  }
  return false;
}

bool is_key_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

std::string choice_value(const ppd_option_t *option, const char *choice) {
  std::string value = choice;
  for (const auto &rule : kChoiceSuffixes) {
    size_t n = std::strlen(rule.suffix);
    if (strcasecmp(option->keyword, rule.option) == 0 && value.size() > n &&
        strcasecmp(value.c_str() + value.size() - n, rule.suffix) == 0) {
      value.resize(value.size() - n);
    }
  }
  return value;
}

void append(std::string &out, std::string_view key, std::string_view value) {
  if (!out.empty()) out += ';';
  out.append(key);
  out += '=';
  out.append(value);
}

}  // namespace

std::string sanitize_value(const std::string &text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == ';') {
      out += ',';  // ";" would end the value and start a key of the sender's choice
    } else if (u < 0x20 || u == 0x7f) {
      out += ' ';
    } else {
      out += c;
    }
  }
  for (const char *marker : kSearchedMarkers) {
    for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
      out[at + 1] = 'x';  // "QX..." becomes "Qx...": readable, but no longer found
    }
  }
  if (out.size() > kMaxValueBytes) {
    size_t cut = kMaxValueBytes;
    // Do not split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) cut--;
    out.resize(cut);
  }
  return out;
}

bool is_forwardable_job_option(const std::string &name, ppd_file_t *ppd) {
  if (name.size() < 3 || name.compare(0, 2, "QX") != 0) return false;
  for (char c : name) {
    if (!is_key_character(c)) return false;
  }
  if (in_list(kReservedKeys, name) || in_list(kDeviceKeys, name)) return false;
  // A key that contains a searched marker would be found in its place.
  if (strcasecmp(name.c_str(), "QXOrgPageSize") != 0) {
    for (const char *marker : kSearchedMarkers) {
      if (name.find(marker) != std::string::npos) return false;
    }
  }
  for (const char *prefix : kDevicePrefixes) {
    if (strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0) return false;
  }
  // Any other keyword the PPD itself defines is a device keyword too.
  return ppd == nullptr || ppdFindAttr(ppd, name.c_str(), nullptr) == nullptr;
}

std::string build_attribute_string(ppd_file_t *ppd, const FilterArgs &args,
                                   const OptionPairs &forwarded, int device_copies) {
  std::string out;

  // 1. The marked choice of every PPD option, in PPD order.
  for (ppd_option_t *option = ppdFirstOption(ppd); option; option = ppdNextOption(ppd)) {
    if (in_list(kSkippedOptions, option->keyword)) continue;
    ppd_choice_t *choice = ppdFindMarkedChoice(ppd, option->keyword);
    if (choice) append(out, option->keyword, choice_value(option, choice->choice));
  }

  // 2. Job values that are no PPD option (job note, mail box, gutter, ...).
  bool has_doc_name = false;
  bool has_user_name = false;
  for (const auto &[name, value] : forwarded) {
    has_doc_name |= strcasecmp(name.c_str(), "QXDocName") == 0;
    has_user_name |= strcasecmp(name.c_str(), "QXUsrName") == 0;
    append(out, name, sanitize_value(value));
  }

  // 3. What the filter knows about the job.
  append(out, "QXCopies", std::to_string(device_copies));
  if (!has_doc_name && !args.title.empty()) append(out, "QXDocName", sanitize_value(args.title));
  if (!has_user_name) append(out, "QXUsrName", sanitize_value(args.user));

  // 4. The device keywords of the PPD.
  append(out, "ColorDevice", ppd->color_device ? "true" : "false");
  if (ppd->shortnickname) append(out, "ShortNickName", sanitize_value(ppd->shortnickname));
  for (int i = 0; i < ppd->num_attrs; i++) {
    const ppd_attr_t *attr = ppd->attrs[i];
    if (std::strncmp(attr->name, "QX", 2) != 0 || !attr->value) continue;
    append(out, attr->name, sanitize_value(attr->value));
  }

  // 5. The user the spooler authenticated, if it did; never taken from the
  // options, and never a name the submitter merely claimed.
  if (!args.authenticated_user.empty())
    append(out, "QXJobUser", sanitize_value(args.authenticated_user));
  return out;
}

}  // namespace telv::filter
