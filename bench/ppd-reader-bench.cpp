// Reading a PPD into the panel's option model against libcups reading the
// same file (ppdOpenFile + ppdMarkDefaults), for generated PPDs of 50, 300
// and 1000 options. Prints one Markdown table row per size.
//
// The model knows 336 option keywords; a generated PPD uses them first and
// names the options beyond them QXBenchOption<n>, which the model's reader
// passes over as lines it does not use (libcups reads every group).
#include <cups/ppd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench-ppd.h"
#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

std::string make_ppd(int options) {
  const std::vector<std::string> names = telvbench::ppd_option_names(options);
  std::string ppd =
      telvbench::make_ppd_text(names, "*%QXPrintLang: TELV4\n*QXMaxCopies: \"999\"\n", true);
  for (int i = 0; i + 1 < options; i += 10)
    ppd += "*UIConstraints: *" + names[i] + " C4 *" + names[i + 1] + " C3\n";
  return ppd;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The model as the store builds it from a local PPD file.
__attribute__((noinline)) double read_model(const std::string &path) {
  auto start = std::chrono::steady_clock::now();
  KelpanData store{};
  store.ppd_opt = static_cast<PPDOptions *>(std::calloc(1, sizeof(PPDOptions)));
  init_ppd_defaults(store.ppd_opt);
  store.ppd_opt->items_list = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
  if (ParsePPD(store.ppd_opt, path.c_str()) < 0) std::abort();
  InitUIDisable(&store);
  SetDefaultOptIfAllOptConflict(&store);
  FreePPDOptions(store.ppd_opt);
  std::free(store.update_option);
  return seconds_since(start);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
__attribute__((noinline)) double read_libcups(const std::string &path) {
  auto start = std::chrono::steady_clock::now();
  ppd_file_t *ppd = ppdOpenFile(path.c_str());
  if (!ppd) std::abort();
  ppdMarkDefaults(ppd);
  ppdClose(ppd);
  return seconds_since(start);
}
#pragma GCC diagnostic pop

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// ppd-reader-bench [rounds [options]]: with a number of options only that
// size is run (for counting instructions under callgrind).
int main(int argc, char **argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 41;
  int only = argc > 2 ? std::atoi(argv[2]) : 0;
  char dir[] = "/tmp/telv-ppd-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::printf(
      "| options | file size | model (median) | libcups (median) | model / libcups | model per kB "
      "|\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int options : {50, 300, 1000}) {
    if (only && options != only) continue;
    std::string path = std::string(dir) + "/bench-" + std::to_string(options) + ".ppd";
    std::string text = make_ppd(options);
    std::ofstream(path) << text;
    std::vector<double> ours, theirs;
    read_model(path);  // warm the page cache and the allocator
    read_libcups(path);
    for (int r = 0; r < rounds; ++r) {
      // Alternate, so that drift of the machine hits both alike.
      ours.push_back(read_model(path));
      theirs.push_back(read_libcups(path));
    }
    double m = median(ours), l = median(theirs);
    double kb = text.size() / 1024.0;
    std::printf("| %d | %.1f kB | %.3f ms | %.3f ms | %.2f | %.2f us |\n", options, kb, m * 1e3,
                l * 1e3, m / l, m * 1e6 / kb);
    unlink(path.c_str());
  }
  rmdir(dir);
  return 0;
}
