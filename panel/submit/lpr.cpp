// Printing and storing defaults through the CUPS programs lpr and
// lpoptions, and the settings dump that shows what they would be sent.
#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "panel/model/model-private.h"
#include "panel/submit/submit-private.h"

namespace telv::panel {

namespace {

constexpr const char *kLpr = "/usr/bin/lpr";
constexpr const char *kLpoptions = "/usr/bin/lpoptions";

bool color_printer(KelpanData *store) {
  return store->ppd_opt && store->ppd_opt->color_mode != 0;
}

// The names of the options stored for `printer`; false when CUPS does not
// know the printer.
bool stored_option_names(const char *printer, std::vector<std::string> *names) {
  cups_dest_t *dests = nullptr;
  int count = cupsGetDests(&dests);
  cups_dest_t *dest = cupsGetDest(printer, nullptr, count, dests);
  if (dest) {
    for (int i = 0; i < dest->num_options; ++i) names->emplace_back(dest->options[i].name);
  }
  cupsFreeDests(count, dests);
  return dest != nullptr;
}

// The removal of every stored option, as "-r" arguments.
void add_removals(KelpanData *store, ArgVector *argv) {
  std::vector<std::string> names;
  if (!stored_option_names(store->curr_printer, &names)) {
    std::fputs("Failed to get current printer info.\n", stderr);
    return;
  }
  for (std::string &n : names) {
    argv->add("-r");
    argv->add(std::move(n));
  }
}

// A file name as lpr reads it: one that begins with "-" is written as a
// path so that lpr does not take it for an option.
std::string file_argument(const char *file) {
  if (file[0] == '-') return std::string("./") + file;
  return file;
}

char *append_text(char *text, const char *separator, const char *piece) {
  if (!piece) return text;
  std::string joined = text ? std::string(text) + separator + piece : std::string(piece);
  char *result = dup_text(joined);
  if (!result) return text;
  std::free(text);
  return result;
}

}  // namespace

void make_lpr_param(KelpanData *store, ArgVector *argv, bool print) {
  argv->add(print ? "lpr" : "lpoptions");
  argv->add(print ? "-P" : "-p");
  argv->add(store->curr_printer);
  make_cups_param(store, argv, color_printer(store), !print);
  make_ppd_param(store, argv);
  if (print) argv->add(file_argument(store->file_name));
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

TELV_EXPORT int exec_lpr(KelpanData *store, int print) {
  if (!store || !store->curr_printer) return -1;
  if (print && (!store->file_name || !*store->file_name)) return -1;
  if (save_job_account(store) == AccountSave::kFailed) return -1;
  ArgVector argv;
  if (print) {
    make_lpr_param(store, &argv, true);
  } else {
    // Stale options are removed and the new ones stored by one run of
    // lpoptions, which writes the destination once after reading all of
    // its arguments: when the run fails, the old defaults stay as they
    // were.
    argv.add("lpoptions");
    argv.add("-p");
    argv.add(store->curr_printer);
    add_removals(store, &argv);
    make_cups_param(store, &argv, color_printer(store), true);
    make_ppd_param(store, &argv);
  }
  if (!argv.ok()) return -1;
  return run_program(print ? kLpr : kLpoptions, argv.args());
}

TELV_EXPORT int exec_remove_option(KelpanData *store) {
  if (!store || !store->curr_printer) return -1;
  ArgVector argv;
  argv.add("lpoptions");
  argv.add("-p");
  argv.add(store->curr_printer);
  add_removals(store, &argv);
  if (argv.args().size() == 3) return 0;
  return run_program(kLpoptions, argv.args());
}

TELV_EXPORT int exec_set_def_printer(KelpanData *store) {
  if (!store || !store->curr_printer) return -1;
  return run_program(kLpoptions, {"lpoptions", "-d", store->curr_printer});
}

TELV_EXPORT char *GetKeyValue(KelpanData *store) {
  if (!store) return nullptr;
  ArgVector argv;
  argv.add("CUPS:");
  make_cups_param(store, &argv, color_printer(store), false);
  argv.add(";PPD:");
  make_ppd_param(store, &argv);
  // Refused values are left out of the dump; it shows what can be sent.
  std::string dump;
  const std::string *previous = nullptr;
  for (const std::string &entry : argv.args()) {
    if (entry == "-o") {
      if (previous && *previous != "CUPS:" && *previous != ";PPD:") dump += ';';
    } else {
      dump += entry;
    }
    previous = &entry;
  }
  return dup_text(dump);
}

TELV_EXPORT char *MakeCustomValue(KelpanData *store, const char *width, const char *height) {
  if (!store || !store->ppd_opt || !store->ppd_opt->custom_size) return dup_text("Custom.595x842");
  const char *w = width ? GetUIValue(store, width) : nullptr;
  const char *h = height ? GetUIValue(store, height) : nullptr;
  std::string text = std::string("Custom.") + (w ? w : "595") + "x" + (h ? h : "842");
  return dup_text(text);
}

TELV_EXPORT char *AddKeyValue(char *text, const char *piece) {
  return append_text(text, "", piece);
}

TELV_EXPORT char *AddList(char *text, const char *piece) {
  return append_text(text, ",", piece);
}

}  // extern "C"
