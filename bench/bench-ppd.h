// Generated PPD files for the settings panel's benchmarks: a header, then
// `options` options of five choices (C0 to C4, default C2) named by the
// model's own keywords first and QXBenchOption<n> after them. Each
// benchmark adds the constraints it measures.
#ifndef TELV_BENCH_BENCH_PPD_H
#define TELV_BENCH_BENCH_PPD_H

#include <string>
#include <vector>

#include "panel/uictltelvr.h"

namespace telvbench {

// The option keywords of a generated PPD of `options` options.
inline std::vector<std::string> ppd_option_names(int options) {
  std::vector<std::string> names;
  for (int i = 0; i < options; ++i)
    names.push_back(i < ITEMS_TABLE_COUNT - 1 ? items_table[i]
                                              : "QXBenchOption" + std::to_string(i));
  return names;
}

// The PPD's header lines, then `extra` (lines of the caller's own), then
// one option group per name; `code` is the PostScript of choice c (empty
// for none).
inline std::string make_ppd_text(const std::vector<std::string> &names, const std::string &extra,
                                 bool code) {
  std::string ppd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n"
      "*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n"
      "*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
      "*ColorDevice: True\n" +
      extra;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string &n = names[i];
    ppd += "*OpenUI *" + n + "/Option " + std::to_string(i) + ": PickOne\n";
    ppd += "*OrderDependency: " + std::to_string(10 + i) + " AnySetup *" + n + "\n";
    ppd += "*Default" + n + ": C2\n";
    for (int c = 0; c < 5; ++c)
      ppd += "*" + n + " C" + std::to_string(c) + "/Choice " + std::to_string(c) + ": \"" +
             (code ? "<</Bench " + std::to_string(c) + ">>setpagedevice" : std::string()) + "\"\n";
    ppd += "*CloseUI: *" + n + "\n\n";
  }
  return ppd;
}

}  // namespace telvbench

#endif
