// One click in the settings dialog: kelpanSetData of one option, with the
// constraint marks, moves and change list, against libcups doing the same
// change on the same file (cupsMarkOptions + ppdConflicts). On our colour
// PPD and on a generated PPD of 300 options with 200 constraints. Prints one
// Markdown table row per file: median and 99th percentile of each.
#include <cups/cups.h>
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

// 300 options of 5 choices; constraint n ties choice C4 of one option to
// choice C3 of another, spread over the file.
std::string make_ppd(int options, int constraints, int rule_flag) {
  const std::vector<std::string> names = telvbench::ppd_option_names(options);
  std::string ppd = telvbench::make_ppd_text(
      names, "*%QXUIConfFlag: \"" + std::to_string(rule_flag) + "\"\n", false);
  for (int k = 0; k < constraints; ++k) {
    int from = 40 + (k * 7) % (options - 40), to = (from * 13 + 1) % options;
    if (to == from) to = (to + 1) % options;
    ppd += "*UIConstraints: *" + names[from] + " C4 *" + names[to] + " C3\n";
  }
  return ppd;
}

double micros_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

struct Stats {
  double median, p99;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

struct Model {
  KelpanData store{};
  explicit Model(const std::string &path) {
    CreateCupsOptions(&store);
    store.ppd_opt = static_cast<PPDOptions *>(std::calloc(1, sizeof(PPDOptions)));
    init_ppd_defaults(store.ppd_opt);
    store.ppd_opt->items_list = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
    if (ParsePPD(store.ppd_opt, path.c_str()) < 0) std::abort();
    InitUIDisable(&store);
    SetDefaultOptIfAllOptConflict(&store);
  }
  ~Model() {
    FreePPDOptions(store.ppd_opt);
    DeleteCupsOptions(store.cups_opt);
    std::free(store.update_option);
  }
};

// Alternates the option between two choices, timing each change.
std::vector<double> time_model(const std::string &path, const char *key, const char *a,
                               const char *b, int rounds) {
  Model m(path);
  int id = ToID(key);
  std::vector<double> t;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    char *changed = kelpanSetData(&m.store, id, r % 2 ? b : a);
    t.push_back(micros_since(start));
    std::free(changed);
  }
  return t;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::vector<double> time_libcups(const std::string &path, const char *key, const char *a,
                                 const char *b, int rounds) {
  ppd_file_t *ppd = ppdOpenFile(path.c_str());
  if (!ppd) std::abort();
  ppdMarkDefaults(ppd);
  std::vector<double> t;
  for (int r = 0; r < rounds; ++r) {
    cups_option_t option{const_cast<char *>(key), const_cast<char *>(r % 2 ? b : a)};
    auto start = std::chrono::steady_clock::now();
    cupsMarkOptions(ppd, 1, &option);
    volatile int conflicts = ppdConflicts(ppd);
    (void)conflicts;
    t.push_back(micros_since(start));
  }
  ppdClose(ppd);
  return t;
}
#pragma GCC diagnostic pop

void row(const char *label, const std::string &path, const char *key, const char *a, const char *b,
         int rounds) {
  time_model(path, key, a, b, 50);  // warm caches and the allocator
  Stats ours = stats(time_model(path, key, a, b, rounds));
  Stats theirs = stats(time_libcups(path, key, a, b, rounds));
  std::printf("| %s | %s %s/%s | %.1f us | %.1f us | %.1f us | %.1f us | %.2f |\n", label, key, a,
              b, ours.median, ours.p99, theirs.median, theirs.p99, ours.median / theirs.median);
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 2001;
  std::printf(
      "| PPD | change | model median | model p99 | libcups median | libcups p99 | median ratio "
      "|\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  row("colour (morvek-cx5580)", std::string(TELV_BENCH_DATA_PPD) + "/morvek-cx5580.ppd",
      "MediaType", "OHP", "PlainPaper", rounds);
  char dir[] = "/tmp/telv-setdata-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string path = std::string(dir) + "/bench-300.ppd";
  std::ofstream(path) << make_ppd(300, 200, 0);
  row("generated, 300 options, 200 constraints", path, items_table[40], "C4", "C2", rounds);
  // The same with every built-in rule group switched on.
  std::ofstream(path) << make_ppd(300, 200, 255);
  row("the same, all built-in rule groups on", path, items_table[40], "C4", "C2", rounds);
  unlink(path.c_str());
  rmdir(dir);
  return 0;
}
