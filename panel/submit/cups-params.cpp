// The CUPS options of a print or store command: the common set, the job
// sheets and the options of the chosen input filter.
#include <cstring>
#include <string>

#include "panel/submit/submit-private.h"

namespace telv::panel {

namespace {

// Turns the option lists of the model into "-o" arguments in a fixed order: the common set, one
// combined job-sheets option, then the set of a single input filter. The "Filter" value of the
// common set picks that filter, and an unknown or absent one adds nothing more. A set that does
// not exist is a null list, which the loops pass over. A value that ArgVector refuses is not
// reported here; it shows in the vector's ok().
CupsOptVal *set_of(KelpanData *store, int which) {
  CupsOptions *sets = store->cups_opt;
  if (!sets) return nullptr;
  switch (which) {
    case 0:
      return sets->common ? sets->common->option : nullptr;
    case 1:
      return sets->image ? sets->image->option : nullptr;
    case 2:
      return sets->text ? sets->text->option : nullptr;
    default:
      return sets->hpgl ? sets->hpgl->option : nullptr;
  }
}

// A null matches nothing, not even another null, so callers need no test of their own.
bool is(const char *a, const char *b) {
  return a && b && std::strcmp(a, b) == 0;
}

void add_common(CupsOptVal *common, ArgVector *argv, bool for_defaults) {
  for (CupsOptVal *o = common; o; o = o->next) {
    // Start and end sheet are sent together after the loop.
    if (!o->option || std::strstr(o->option, "job-sheets-")) continue;
    // A range with neither end filled in is sent as "1-", from the first page to the last.
    if (is(o->option, "page-ranges") && is(o->value, "-")) {
      argv->add_option("page-ranges", "1-");
    } else if (is(o->option, "outputorder")) {
      // A print names the order only when it is reversed; stored defaults get it in either case.
      if (for_defaults || is(o->value, "reverse")) argv->add_option(o->option, o->value);
    } else if (is(o->option, "QXCopies")) {
      // Our filter makes the copies that CUPS hands it as its copies
      // argument and ignores QXCopies, so the count travels as both.
      argv->add_option(o->option, o->value);
      argv->add_option("copies", o->value);
    } else {
      argv->add_option(o->option, o->value);
    }
  }
  const char *start = GetCupsValue(common, "job-sheets-start");
  const char *end = GetCupsValue(common, "job-sheets-end");
  // Sent even when neither sheet is set. A start of "confidential" with no end gives
  // "confidential,none".
  std::string sheets = std::string(start ? start : "none") + "," + (end ? end : "none");
  argv->add_option("job-sheets", sheets.c_str());
}

void add_image(KelpanData *store, ArgVector *argv, bool color) {
  CupsOptVal *image = set_of(store, 1);
  for (CupsOptVal *o = image; o; o = o->next) {
    // These three are alternatives, so the loop leaves them all out and the code below sends at
    // most the one that img_reso_scale selects: 1 sends "scaling" alone, and a value outside 0 to
    // 2 sends none.
    if (is(o->option, "ppi") || is(o->option, "scaling") || is(o->option, "natural-scaling"))
      continue;
    // Hue and saturation are sent for color printers only.
    if (!color && (is(o->option, "hue") || is(o->option, "saturation"))) continue;
    argv->add_option(o->option, o->value);
  }
  static const char *const kScale[] = {"ppi", "scaling", "natural-scaling"};
  int scale = store->cups_opt->image ? store->cups_opt->image->img_reso_scale : -1;
  if (scale >= 0 && scale <= 2) {
    CupsOptVal *o = GetCupsOptVal(image, kScale[scale]);
    if (o) argv->add_option(o->option, o->value);
  }
}

void add_text(KelpanData *store, ArgVector *argv) {
  bool margins = store->cups_opt->text && store->cups_opt->text->margin_on != 0;
  for (CupsOptVal *o = set_of(store, 2); o; o = o->next) {
    // The options with "page-" in their name go along only while margins are switched on.
    if (!o->option || (std::strstr(o->option, "page-") && !margins)) continue;
    argv->add_option(o->option, o->value);
  }
}

// Unlike the other filters, this picks its options by name, so a new entry in the list is not sent
// until it is added here. The two switches are sent only when "true".
void add_hpgl(KelpanData *store, ArgVector *argv, bool color) {
  CupsOptVal *hpgl = set_of(store, 3);
  if (color && is(GetCupsValue(hpgl, "blackplot"), "true")) argv->add_option("blackplot", "true");
  if (is(GetCupsValue(hpgl, "fitplot"), "true")) argv->add_option("fitplot", "true");
  if (const char *pen = GetCupsValue(hpgl, "penwidth")) argv->add_option("penwidth", pen);
}

}  // namespace

void make_cups_param(KelpanData *store, ArgVector *argv, bool color, bool for_defaults) {
  if (!store || !store->cups_opt) return;
  CupsOptVal *common = set_of(store, 0);
  add_common(common, argv, for_defaults);
  const char *filter = GetCupsValue(common, "Filter");
  // The indexes of g_filter_options are the ones that set_of takes, so the two must stay in step.
  if (is(filter, g_filter_options[1]))
    add_image(store, argv, color);
  else if (is(filter, g_filter_options[2]))
    add_text(store, argv);
  else if (is(filter, g_filter_options[3]))
    add_hpgl(store, argv, color);
}

}  // namespace telv::panel
