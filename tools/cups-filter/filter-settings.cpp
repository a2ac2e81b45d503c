// Job settings: the PPD's defaults, the job's options and the standard job
// attributes that print dialogs send, marked on the PPD and checked against
// the choices and constraints it declares.
#include <cups/ipp.h>
#include <strings.h>

#include <cstdlib>
#include <string_view>

#include "tools/cups-filter/filter.h"

namespace telv::filter {
namespace {

// A standard job attribute value and the PPD choice it stands for. Used
// only when the PPD offers that choice and the job did not name the PPD
// option itself. (media and finishings are mapped by libcups through the
// PPD's own tables.) print-color-mode=color is not mapped: cupsd adds it to
// every job on a colour queue, so it cannot be told apart from no request
// and would override the queue's default colour mode.
struct AttributeMapping {
  const char *attribute;
  const char *value;
  const char *option;
  const char *choice;
};

constexpr AttributeMapping kAttributeMappings[] = {
    {"print-color-mode", "monochrome", "QXColorMode", "mono"},
    {"print-color-mode", "process-monochrome", "QXColorMode", "mono"},
    {"print-color-mode", "bi-level", "QXColorMode", "mono"},
    {"print-color-mode", "process-bi-level", "QXColorMode", "mono"},
    {"print-color-mode", "auto", "QXColorMode", "auto"},
    {"multiple-document-handling", "separate-documents-collated-copies", "Collate", "True"},
    {"multiple-document-handling", "separate-documents-uncollated-copies", "Collate", "False"},
    {"collate", "true", "Collate", "True"},
    {"collate", "false", "Collate", "False"},
    {"sides", "one-sided", "Duplex", "None"},
    {"sides", "two-sided-long-edge", "Duplex", "DuplexNoTumble"},
    {"sides", "two-sided-short-edge", "Duplex", "DuplexTumble"},
};

// A choice that another marked option implies: the device staples only when
// the collation choice says so, so a staple position turns plain collation
// into its stapling variant.
struct DerivedChoice {
  const char *trigger;          // option whose marked choice decides
  const char *inactive_choice;  // trigger choice that means "off"
  const char *option;           // option that is changed
  const char *from;             // its marked choice before
  const char *to;               // its choice after
};

constexpr DerivedChoice kDerivedChoices[] = {
    {"StapleLocation", "None", "Collate", "True", "StapleCollate"},
    {"StapleLocation", "None", "Collate", "False", "StapleGroup"},
};

// Spellings of Boolean choices that command lines and dialogs use.
struct BooleanSpelling {
  const char *text;
  const char *choice;
};

constexpr BooleanSpelling kBooleanSpellings[] = {
    {"", "True"},       {"true", "True"}, {"yes", "True"},  {"on", "True"},
    {"false", "False"}, {"no", "False"},  {"off", "False"},
};

// Values that other senders use for a PPD choice: the settings panel sends
// an inactive booklet as "False".
struct ChoiceAlias {
  const char *option;
  const char *value;
  const char *choice;
};

constexpr ChoiceAlias kChoiceAliases[] = {
    {"Booklet", "False", "None"},
};

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

const OptionPairs::value_type *find_pair(const OptionPairs &pairs, std::string_view name) {
  for (const auto &pair : pairs) {
    if (equal_nocase(pair.first, name)) return &pair;
  }
  return nullptr;
}

// Finishings may arrive as keywords ("staple") or enum numbers ("4");
// the PPD's finishing table is keyed by number.
std::string finishings_as_numbers(const std::string &value) {
  std::string out;
  size_t start = 0;
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    std::string item = value.substr(start, comma - start);
    if (!item.empty() && (item[0] < '0' || item[0] > '9')) {
      int number = ippEnumValue("finishings", item.c_str());
      if (number > 0) item = std::to_string(number);
    }
    if (!item.empty()) {
      if (!out.empty()) out += ',';
      out += item;
    }
    start = comma + 1;
  }
  return out;
}

// Resolves value to a choice of option, accepting the spellings that users
// type for Boolean options, the aliases above and resolutions without "dpi".
// Returns null when the PPD has no such choice.
ppd_choice_t *resolve_choice(ppd_option_t *option, const std::string &value) {
  if (ppd_choice_t *choice = ppdFindChoice(option, value.c_str())) return choice;
  if (option->ui == PPD_UI_BOOLEAN) {
    for (const auto &spelling : kBooleanSpellings) {
      if (equal_nocase(value, spelling.text)) return ppdFindChoice(option, spelling.choice);
    }
  }
  for (const auto &alias : kChoiceAliases) {
    if (strcasecmp(option->keyword, alias.option) == 0 && equal_nocase(value, alias.value)) {
      return ppdFindChoice(option, alias.choice);
    }
  }
  if (strcasecmp(option->keyword, "Resolution") == 0) {
    return ppdFindChoice(option, (value + "dpi").c_str());
  }
  return nullptr;
}

bool is_custom_value(ppd_option_t *option, const std::string &value) {
  return strncasecmp(value.c_str(), "Custom.", 7) == 0 && ppdFindChoice(option, "Custom");
}

void apply_derived_choices(ppd_file_t *ppd) {
  for (const auto &rule : kDerivedChoices) {
    ppd_choice_t *trigger = ppdFindMarkedChoice(ppd, rule.trigger);
    ppd_choice_t *current = ppdFindMarkedChoice(ppd, rule.option);
    if (!trigger || !current || strcasecmp(trigger->choice, rule.inactive_choice) == 0) continue;
    ppd_option_t *option = ppdFindOption(ppd, rule.option);
    if (strcasecmp(current->choice, rule.from) == 0 && ppdFindChoice(option, rule.to)) {
      ppdMarkOption(ppd, rule.option, rule.to);
    }
  }
}

// Names the options that the PPD's constraints reject together.
std::string describe_conflicts(ppd_file_t *ppd) {
  std::string list;
  for (ppd_option_t *option = ppdFirstOption(ppd); option; option = ppdNextOption(ppd)) {
    if (!option->conflicted) continue;
    ppd_choice_t *choice = ppdFindMarkedChoice(ppd, option->keyword);
    if (!list.empty()) list += ", ";
    list += std::string(option->keyword) + "=" + (choice ? choice->choice : "?");
  }
  return list;
}

int resolution_of(ppd_file_t *ppd) {
  ppd_choice_t *choice = ppdFindMarkedChoice(ppd, "Resolution");
  if (!choice) return 600;
  int dpi = std::atoi(choice->choice);
  return dpi > 0 ? dpi : 600;
}

}  // namespace

bool build_job_settings(ppd_file_t *ppd, const FilterArgs &args, JobSettings &settings,
                        std::string &error) {
  OptionPairs job = parse_option_text(args.options);

  // The options that are marked on the PPD: the job's own, with values
  // normalised to the PPD's choices, and the mapped standard attributes.
  OptionPairs marks;
  OptionPairs forwarded;
  for (const auto &[name, value] : job) {
    if (equal_nocase(name, "finishings")) {
      marks.emplace_back(name, finishings_as_numbers(value));
      continue;
    }
    ppd_option_t *option = ppdFindOption(ppd, name.c_str());
    if (option) {
      if (is_custom_value(option, value)) {
        marks.emplace_back(option->keyword, value);
        continue;
      }
      ppd_choice_t *choice = resolve_choice(option, value);
      if (!choice) {
        error = "The printer does not offer " + name + "=" + value;
        return false;
      }
      marks.emplace_back(option->keyword, choice->choice);
      continue;
    }
    if (name.rfind("QX", 0) == 0) {
      if (is_forwardable_job_option(name, ppd)) {
        forwarded.emplace_back(name, value);
      } else {
        settings.notes.push_back("Ignoring the job option " + name +
                                 " (set by the printer or the print system)");
      }
      continue;
    }
    marks.emplace_back(name, value);
  }
  for (const auto &mapping : kAttributeMappings) {
    const auto *given = find_pair(job, mapping.attribute);
    if (!given || !equal_nocase(given->second, mapping.value)) continue;
    if (find_pair(job, mapping.option)) continue;  // the PPD option itself wins
    ppd_option_t *option = ppdFindOption(ppd, mapping.option);
    if (option && ppdFindChoice(option, mapping.choice)) {
      marks.emplace_back(mapping.option, mapping.choice);
    }
  }

  ppdMarkDefaults(ppd);
  cups_option_t *options = nullptr;
  int count = 0;
  for (const auto &[name, value] : marks) {
    count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  }
  cupsMarkOptions(ppd, count, options);
  cupsFreeOptions(count, options);
  apply_derived_choices(ppd);

  if (ppdConflicts(ppd) > 0) {
    error = "These options cannot be used together on this printer: " + describe_conflicts(ppd);
    return false;
  }

  settings.resolution = resolution_of(ppd);
  settings.fast_image = fast_image_mode(job, settings.notes);
  settings.device_copies = ppd->manual_copies ? 1 : args.copies;
  if (ppd_size_t *size = ppdPageSize(ppd, nullptr)) {
    settings.page_width = size->width;
    settings.page_length = size->length;
  }
  settings.attributes = build_attribute_string(ppd, args, forwarded, settings.device_copies);
  // The module channel carries an attribute string in one frame whose length
  // is a signed 16-bit number.
  if (settings.attributes.size() > 32000) {
    error = "The job's settings are too long";
    return false;
  }
  return true;
}

}  // namespace telv::filter
