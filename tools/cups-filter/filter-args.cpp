// Command line of the filter: job-id user title copies options [file].
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "tools/cups-filter/filter.h"

namespace telv::filter {

// Returns false with a message in error at the first bad argument; args may then be partly filled,
// but copies is stored only once it has passed its check.
bool parse_args(int argc, const char *const *argv, FilterArgs &args, std::string &error) {
  if (argc != 6 && argc != 7) {
    error = "Usage: pstotelv job-id user title copies options [file]";
    return false;
  }
  args.job_id = argv[1];
  args.user = argv[2];
  args.title = argv[3];
  args.options = argv[5];
  args.file = argc == 7 ? argv[6] : "";

  if (args.user.empty()) {
    error = "The job has no user name";
    return false;
  }
  // strtol sets errno on overflow but never clears it, so an older error would reject a good
  // count.
  errno = 0;
  char *end = nullptr;
  long copies = std::strtol(argv[4], &end, 10);
  // Rejects text without digits, trailing characters as in "3x", and counts outside 1 to INT_MAX.
  if (errno != 0 || end == argv[4] || *end != '\0' || copies < 1 || copies > INT_MAX) {
    error = std::string("Bad copy count \"") + argv[4] + "\"";
    return false;
  }
  args.copies = static_cast<int>(copies);
  return true;
}

OptionPairs parse_option_text(const std::string &text) {
  OptionPairs pairs;
  cups_option_t *options = nullptr;
  int count = cupsParseOptions(text.c_str(), 0, &options);
  for (int i = 0; i < count; i++) {
    pairs.emplace_back(options[i].name, options[i].value ? options[i].value : "");
  }
  // The pairs hold their own copies, so the CUPS array can go.
  cupsFreeOptions(count, options);
  return pairs;
}

}  // namespace telv::filter
