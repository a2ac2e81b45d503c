// Test helpers: run a whole job through the real Ghostscript with the driver
// and job module of the build tree, and read what telvdump reports about the
// job envelope it produced.
#ifndef TELV_TESTS_INTEGRATION_ENVELOPE_ENVELOPE_JOB_H
#define TELV_TESTS_INTEGRATION_ENVELOPE_ENVELOPE_JOB_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "integration/run-program.h"

namespace envelope_test {

namespace fs = std::filesystem;

using integration::EnvChanges;
using integration::RunProgram;
using integration::RunResult;

// A private temporary directory, removed with its files.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "telv-envelope-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One Ghostscript run.
struct GsJob {
  std::string document = TELV_TEST_SAMPLE;  // PostScript, or a PDF that goes through pdftops
  std::string job_info;                     // -sJobInfo
  int resolution = 150;
  std::vector<std::string> media = {"-sPAPERSIZE=a4", "-dFIXEDMEDIA"};
  std::string driver = TELV_TEST_DRIVER;
  const char *printer = nullptr;  // PRINTER, the queue name the module sees
};

// Runs gs on job.document, writing to output, in dir (which also becomes
// TMPDIR, so that any file the module makes lands there). A PDF is converted
// with pdftops first: Debian's gs stops multi-page PDFs after page 1 under
// SAFER with this device, PostScript prints every page.
inline RunResult RunGs(const GsJob &job, const TempDir &dir, const std::string &output) {
  std::string input = job.document;
  if (input.size() > 4 && input.substr(input.size() - 4) == ".pdf") {
    std::string ps = dir.File(fs::path(input).stem().string() + ".ps");
    if (!fs::exists(ps)) {
      RunResult conv = RunProgram({"/usr/bin/pdftops", input, ps}, {}, "", true);
      if (conv.status != 0) return conv;
    }
    input = ps;
  }
  std::string res = std::to_string(job.resolution);
  std::vector<std::string> argv = {"/usr/bin/gs", "-q",        "-dSAFER",
                                   "-dBATCH",     "-dNOPAUSE", "-r" + res};
  argv.insert(argv.end(), job.media.begin(), job.media.end());
  argv.insert(argv.end(), {"-sDEVICE=opvp", "-sDriver=" + job.driver, "-sJobInfo=" + job.job_info,
                           "-sOutputFile=" + output, "--", input});
  // A fixed locale and queue: the module converts names by locale and looks
  // up accounts by queue.
  EnvChanges env = {{"LANG", "C"},
                    {"LC_ALL", nullptr},
                    {"LC_CTYPE", nullptr},
                    {"TMPDIR", dir.path().c_str()},
                    {"PRINTER", job.printer}};
  return RunProgram(argv, env, TELV_TEST_GS_PRELOAD, true);
}

// What telvdump --summary printed: the lines in order as key and value. Lines
// of the listed kinds keep their second word in the key ("setup 1",
// "packets PAGE_DATA", "attr_ids page", "count form_feed").
struct Summary {
  int status = -1;
  std::vector<std::pair<std::string, std::string>> lines;

  // The value of the first line with key, or "(missing)".
  std::string operator[](const std::string &key) const {
    for (const auto &[k, v] : lines)
      if (k == key) return v;
    return "(missing)";
  }
  // Every value of key, in order (collated output repeats per envelope).
  std::vector<std::string> All(const std::string &key) const {
    std::vector<std::string> values;
    for (const auto &[k, v] : lines)
      if (k == key) values.push_back(v);
    return values;
  }
};

inline Summary ReadSummary(const std::string &file) {
  static const char *const kTwoWordKeys[] = {"setup",   "count",    "page",    "image",  "envelope",
                                             "packets", "attr_ids", "setting", "devinfo"};
  RunResult r = RunProgram({TELV_TEST_TELVDUMP, "--summary", file});
  Summary s;
  s.status = r.status;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    std::string key = line.substr(0, sp);
    for (const char *two : kTwoWordKeys) {
      if (key != two) continue;
      size_t sp2 = line.find(' ', sp + 1);
      key = line.substr(0, sp2);
      sp = sp2;
      break;
    }
    s.lines.emplace_back(key, sp == std::string::npos ? "" : line.substr(sp + 1));
  }
  return s;
}

// What telvdump --attrs printed, line by line: "attr <section> <id> <hex>",
// "setting <code> <name> <value>", "devinfo <name> <value>".
struct Attrs {
  int status = -1;
  std::vector<std::string> lines;

  // Hex values of attribute id in section, in order.
  std::vector<std::string> Values(const std::string &section, int id) const {
    std::vector<std::string> values;
    std::string prefix = "attr " + section + " " + std::to_string(id) + " ";
    for (const std::string &l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) values.push_back(l.substr(prefix.size()));
    return values;
  }
  // The lines that begin with prefix, in order.
  std::vector<std::string> With(const std::string &prefix) const {
    std::vector<std::string> found;
    for (const std::string &l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) found.push_back(l);
    return found;
  }
};

inline Attrs ReadAttrs(const std::string &file) {
  RunResult r = RunProgram({TELV_TEST_TELVDUMP, "--attrs", file});
  Attrs a;
  a.status = r.status;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) a.lines.push_back(line);
  return a;
}

// Lower-case hex of a text's bytes.
inline std::string Hex(const std::string &bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0xF]);
  }
  return out;
}

// The bytes of a hex text (pairs of digits).
inline std::string Unhex(const std::string &hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace envelope_test

#endif  // TELV_TESTS_INTEGRATION_ENVELOPE_ENVELOPE_JOB_H
