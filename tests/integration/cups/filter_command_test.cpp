// Programs the filter runs: their argument vectors, the page reporter, the
// process runner and the recognition of the input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/cups-filter/fast-image-prolog.h"
#include "tools/cups-filter/filter.h"

namespace {

using namespace telv::filter;

// Scratch folder that lasts as long as the object. Paths handed out by file() and path() name
// nothing once it goes out of scope.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/filter-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf -- '" + path_ + "'").c_str()); }
  std::string file(const std::string &name, const std::string &content) const {
    std::string p = path_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned. Binary mode keeps the bytes as given.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares whole arguments, so an option that is merely part of a longer argument does not count
// as present.
bool contains(const std::vector<std::string> &v, const std::string &item) {
  return std::find(v.begin(), v.end(), item) != v.end();
}

TEST(FilterCommand, GhostscriptRunsSaferAtTheJobResolutionWithOurDriver) {
  Paths paths{"/usr/bin/gs", "/usr/bin/pdftops", "/opt/lib/libmorvektelvr.so", "", ""};
  JobSettings settings;
  settings.attributes = "PageSize=A4;Resolution=1200;QXJobUser=alice";
  settings.resolution = 1200;
  settings.device_copies = 3;
  std::vector<std::string> argv = gs_command(paths, settings, "/tmp/job.ps");

  // Stops the test on a short vector, because front(), back() and the index size() - 2 below need
  // elements to be there.
  ASSERT_GE(argv.size(), 4u);
  EXPECT_EQ(argv.front(), "/usr/bin/gs");
  EXPECT_EQ(argv.back(), "/tmp/job.ps");
  EXPECT_EQ(argv[argv.size() - 2], "-f");
  // These may stand anywhere in the vector. The rendered job goes to standard output
  // (-sOutputFile=-), so -sstdout=%stderr is needed to keep text printed by the PostScript program
  // out of it. The job attributes stay one argument, semicolons included.
  for (const char *arg :
       {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=opvp", "-r1200", "-sOutputFile=-",
        "-sstdout=%stderr", "-sDriver=/opt/lib/libmorvektelvr.so",
        "-sJobInfo=PageSize=A4;Resolution=1200;QXJobUser=alice"}) {
    EXPECT_TRUE(contains(argv, arg)) << arg;
  }
  EXPECT_FALSE(contains(argv, "-dNOSAFER"));
  EXPECT_FALSE(contains(argv, "-dFIXEDMEDIA"));  // pages may choose their own size
  EXPECT_TRUE(contains(argv, page_reporter_code(3)));
}

// Ghostscript's device opens with the queue's paper: whole points as
// integers, a custom size keeps its fraction.
TEST(FilterCommand, GhostscriptStartsWithTheQueuesPaper) {
  Paths paths{"/usr/bin/gs", "/usr/bin/pdftops", "/lib/x.so", "", ""};
  struct Case {
    double width, length;
    const char *width_arg, *length_arg;
  };
  // The last row is within 0.004 of whole points on both sides and is expected as 300 and 401,
  // while 419.53 keeps both decimals.
  const Case cases[] = {
      {842, 1191, "-dDEVICEWIDTHPOINTS=842", "-dDEVICEHEIGHTPOINTS=1191"},
      {612, 792, "-dDEVICEWIDTHPOINTS=612", "-dDEVICEHEIGHTPOINTS=792"},
      {419.53, 595.28, "-dDEVICEWIDTHPOINTS=419.53", "-dDEVICEHEIGHTPOINTS=595.28"},
      {300.004, 400.996, "-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=401"},
  };
  for (const Case &c : cases) {
    JobSettings settings;
    settings.page_width = c.width;
    settings.page_length = c.length;
    std::vector<std::string> argv = gs_command(paths, settings, "/tmp/job.ps");
    EXPECT_TRUE(contains(argv, c.width_arg)) << c.width_arg;
    EXPECT_TRUE(contains(argv, c.length_arg)) << c.length_arg;
  }
}

// The fast-image job option: gs's image mode, before the document; "off"
// leaves gs to scale images itself. Unknown values keep the default and say
// so in the log.
TEST(FilterCommand, FastImageModeFollowsTheJobOption) {
  struct Case {
    const char *options;
    const char *mode;  // "" for none
    bool noted;
  };
  // Names match without regard to case, and the mode is passed on in its own spelling: noctm
  // becomes NoCTM. When the option is repeated the last one wins, so off followed by All gives
  // All.
  const Case cases[] = {
      {"", kDefaultFastImage, false},
      {"fast-image=off", "", false},
      {"fast-image=False", "", false},
      {"fast-image=on", kDefaultFastImage, false},
      {"fast-image=RightAngle", "RightAngle", false},
      {"fast-image=noctm", "NoCTM", false},
      {"fast-image=sideways", kDefaultFastImage, true},
      {"fast-image=off fast-image=All", "All", false},
  };
  Paths paths{"/usr/bin/gs", "/usr/bin/pdftops", "/lib/x.so", "", ""};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    JobSettings settings;
    // The settings are new for each case, so a note found below can only come from this call.
    settings.fast_image = fast_image_mode(parse_option_text(c.options), settings.notes);
    EXPECT_EQ(c.mode, settings.fast_image);
    EXPECT_EQ(c.noted, !settings.notes.empty());
    std::vector<std::string> argv = gs_command(paths, settings, "/tmp/job.ps");
    // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
    auto fast = std::find_if(argv.begin(), argv.end(),
                             [](const std::string &a) { return a.rfind("-sFastImage=", 0) == 0; });
    auto code = std::find(argv.begin(), argv.end(), "-c");
    auto file = std::find(argv.begin(), argv.end(), "-f");
    auto prolog = std::find(argv.begin(), argv.end(), kFastImageProlog);
    if (*c.mode == '\0') {
      EXPECT_EQ(argv.end(), fast);
      EXPECT_EQ(argv.end(), prolog);
    } else {
      // Must end the test on failure, since the iterator is dereferenced next.
      ASSERT_NE(argv.end(), fast);
      EXPECT_EQ(std::string("-sFastImage=") + c.mode, *fast);
      // Ghostscript handles its arguments in order, so the mode has to be defined before the code
      // after -c runs.
      EXPECT_LT(fast, code);
      // The prolog is PostScript run before the document.
      EXPECT_LT(code, prolog);
      EXPECT_LT(prolog, file);
    }
  }
}

TEST(FilterCommand, PdftopsFitsPagesToThePaper) {
  Paths paths{"/usr/bin/gs", "/usr/bin/pdftops", "/lib/x.so", "", ""};
  JobSettings settings;
  settings.page_width = 612;
  settings.page_length = 792;
  // The whole vector is compared, order included: the input comes before the output, and a width
  // of 612.0 is written as 612.
  std::vector<std::string> expected = {"/usr/bin/pdftops", "-level3", "-paperw", "612",
                                       "-paperh",          "792",     "in.pdf",  "out.ps"};
  EXPECT_EQ(pdftops_command(paths, settings, "in.pdf", "out.ps"), expected);
}

TEST(FilterCommand, PageReporterCountsEveryPageAcrossSaveRestore) {
  if (access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "gs is not installed";
  TempDir dir;
  // Three pages, two of them shown between save and restore. A restore rolls back ordinary
  // PostScript variables, so a counter kept in one would repeat numbers; the second page also
  // changes the page device.
  std::string doc = dir.file("doc.ps",
                             "%!PS\n"
                             "save showpage restore\n"
                             "<< /PageSize [595 842] >> setpagedevice save showpage restore\n"
                             "showpage\n");
  std::string log = dir.path() + "/stderr";
  // The reporter code passes through a shell here inside single quotes, so it must not contain a
  // single quote itself.
  std::string command = "/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage -c '" +
                        page_reporter_code(2) + "' -f " + doc + " 2>" + log;
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The exact comparison also fails on any other output to standard error, not just on wrong
  // numbers.
  EXPECT_EQ(read_file(log), "PAGE: 1 2\nPAGE: 2 2\nPAGE: 3 2\n");
}

TEST(FilterCommand, RunProgramReportsStatusAndRedirectsOutput) {
  TempDir dir;
  std::string out = dir.path() + "/out";
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The child shell expands the variable, so the text in the file proves both that the extra
  // environment arrived and that output went to the given descriptor.
  EXPECT_EQ(run_program({"/bin/sh", "-c", "printf '%s' \"$TELV_TEST_VALUE\""}, fd,
                        {"TELV_TEST_VALUE=from the filter"}),
            0);
  close(fd);
  EXPECT_EQ(read_file(out), "from the filter");

  EXPECT_EQ(run_program({"/bin/sh", "-c", "exit 3"}, -1, {}), 3);
  // The shell kills itself with signal 9, and the result follows the shell convention of 128 plus
  // the signal number, here 137. The 127 for a program that cannot be found follows the same
  // convention.
  EXPECT_EQ(run_program({"/bin/sh", "-c", "kill -9 $$"}, -1, {}), 128 + 9);
  EXPECT_EQ(run_program({dir.path() + "/no-such-program"}, -1, {}), 127);
  EXPECT_EQ(run_program({}, -1, {}), -1);
  // Arguments reach the program as they are: no shell sees them.
  std::string marker = dir.path() + "/marker";
  // A shell would run the touch and create the marker; echo just prints the text, so the marker
  // must not exist afterwards.
  EXPECT_EQ(run_program({"/bin/echo", "$(touch " + marker + ")"}, -1, {}), 0);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST(FilterCommand, SniffsTheDocumentKind) {
  TempDir dir;
  struct Case {
    const char *content;
    size_t size;
    DocumentKind kind;
  };
  // Leading white space, a Ctrl-D byte (0x04) or a UTF-8 byte order mark may precede the
  // signature. White space alone counts as empty, but a cut-off signature such as %P is unknown.
  const Case cases[] = {
      {"", 0, DocumentKind::kEmpty},
      {" \r\n\t", 4, DocumentKind::kEmpty},
      {"%PDF-1.7\n", 9, DocumentKind::kPdf},
      {"%!PS-Adobe-3.0\n", 15, DocumentKind::kPostScript},
      {"\x04%!PS\n", 6, DocumentKind::kPostScript},
      {"\xEF\xBB\xBF%!PS\n", 8, DocumentKind::kPostScript},
      {"\n\n%PDF-1.4", 10, DocumentKind::kPdf},
      {"\x1B%-12345X@PJL", 13, DocumentKind::kUnknown},
      {"Hello", 5, DocumentKind::kUnknown},
      {"%P", 2, DocumentKind::kUnknown},
  };
  int i = 0;
  for (const auto &c : cases) {
    // The counter gives each case a file of its own, and the explicit size sets exactly how many
    // bytes are written.
    std::string path = dir.file("doc" + std::to_string(i++), std::string(c.content, c.size));
    EXPECT_EQ(sniff_document(path), c.kind) << i;
  }
  // A file that cannot be opened is unknown rather than empty, so it is not mistaken for a job
  // with nothing to print.
  EXPECT_EQ(sniff_document(dir.path() + "/missing"), DocumentKind::kUnknown);
}

}  // namespace
