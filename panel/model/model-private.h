// Internal helpers of the option model: owned C strings for the C records,
// text comparisons and the PPD line reader.
#ifndef TELV_PANEL_MODEL_PRIVATE_H
#define TELV_PANEL_MODEL_PRIVATE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "panel/uictltelvr.h"

namespace telv::panel {

// A malloc'd copy of `s` (the C records own malloc'd texts), or nullptr.
char *dup_text(std::string_view s);
char *dup_text(const char *s);
// Replaces *field by a copy of `s` (nullptr clears it).
void set_text(char **field, const char *s);
// Copies `s` into a fixed buffer of `size` bytes, cut so the terminator fits.
void copy_field(char *dst, std::size_t size, const char *s);

// Case-insensitive equality; nullptr equals nothing.
bool equal_ci(const char *a, const char *b);
bool equal_ci(std::string_view a, std::string_view b);
// True when `text` begins with `prefix`, without regard to case.
bool starts_ci(std::string_view text, std::string_view prefix);

// Reads a whole file into lines (any length). A line ends at "\n"; the
// "\n" is dropped, everything else (including "\r" and NUL bytes) kept.
// Returns false when the file cannot be opened.
bool read_lines(const char *path, std::vector<std::string> *lines);

// Skips blanks and tabs.
std::string_view skip_blanks(std::string_view s);

// Numbers in the C locale, whatever the host's locale is.
double parse_double_c(const char *text);
std::string format_c(const char *format, double value);

// The value of a PPD line between the first double quote and the next one
// (or the line end), at most `max` characters; "" without a double quote.
std::string quoted_value(std::string_view line, std::size_t max);

// A malloc'd "%d".
char *int_text(int n);

// Frees a list of constraint entries.
void free_const_list(UIConstList *list);
void free_ext_rules(UIExtRule *rules);
void free_items(UIItemsList *items, bool free_first);
// Frees a list of choices.
void free_options(UIOptionList *options);

// Frees all saved, CUPS and PPD options of the store.
void free_cups_options(KelpanData *store);

// The user running the panel (from the password database, never from the
// environment); "" when there is none.
std::string current_user_name();

// Applies the options stored for the printer to the CUPS sets / the model.
struct StoredOption {
  std::string name;
  std::string value;
};
void SetCupsStoreOption(KelpanData *store, const std::vector<StoredOption> &options);
void SetPPDStoreOption(KelpanData *store, const std::vector<StoredOption> &options);

// The second pass of the reader over already split lines.
int SetUIConstData(PPDOptions *record, const std::vector<std::string> &lines);
// The first pass over already split lines.
int SetUIData(PPDOptions *record, const std::vector<std::string> &lines);
// Sets the record's defaults after it has been zeroed.
void init_ppd_defaults(PPDOptions *record);
// Parses PPD text already in memory (the fuzz target and the benchmark use
// this entry; ParsePPD reads a file and calls it).
int parse_ppd_lines(PPDOptions *record, const std::vector<std::string> &lines);

// Withdraws and reapplies constraints around a change of an item's choice.
void select_choice(KelpanData *store, UIItemsList *item, const char *choice);

// Makes `name` the current printer and rebuilds the model; a printer whose
// model cannot be built leaves the old one in place.
void change_printer(KelpanData *store, const char *name);

// Releases the record of built-in device-rule marks (device-rules.cpp).
void free_device_rule_marks(PPDOptions *record);

// Frees the overlay form list of the job account record.
void free_form_list(JobAccount *account);

// Puts the per-job device values (gutter, start number, shifts of the
// gutter and tabs, trims, stacked copies) back to their defaults, as a new
// paper or the Restore button does.
void reset_job_values(PPDOptions *record);

// The directory of the account files (a build setting).
const char *account_dir();

}  // namespace telv::panel

#endif
