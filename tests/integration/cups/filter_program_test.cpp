// The filter program as cupsd runs it: exit status, the ERROR/INFO/PAGE
// lines on standard error, and the job on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// libcups 2.4.2 leaks a few strings of the PPD cache that cupsMarkOptions
// builds; the leak is not ours and must not fail sanitizer runs.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  // LeakSanitizer drops a leak when this pattern matches a function in its allocation stack; leaks
  // from elsewhere are still reported.
  return "leak:_ppdCacheCreateWithPPD\n";
}
#endif

namespace {

#ifdef TELV_FILTER

// Result of one finished run. The status is -1 when the command did not exit normally.
struct FilterRun {
  int status;
  std::string out;
  std::string err;
};

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a folder of its own, which also serves as the filter's TMPDIR. A search of that
// folder for leftovers therefore sees only what this test's runs created.
class FilterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/filter-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf -- '" + dir_ + "'").c_str()); }

  std::string file(const std::string &name, const std::string &content) {
    std::string p = dir_ + "/" + name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  // Runs filter with the given environment prefix and arguments (test data
  // only, no outside text), standard input from stdin_file when not empty.
  FilterRun run(const std::string &filter, const std::string &env, const std::string &args,
                const std::string &stdin_file = "/dev/null") {
    std::string out = dir_ + "/out", err = dir_ + "/err";
    // PPD is removed first so that a value from the caller's environment cannot leak in; the env
    // text comes after it and may set PPD again. The shell splits args into words, so empty values
    // and values with spaces need their own quotes.
    std::string command = "env -u PPD TMPDIR='" + dir_ + "' " + env + " '" + filter + "' " + args +
                          " <'" + stdin_file + "' >'" + out + "' 2>'" + err + "'";
    // system() returns a wait status, not an exit code, so it has to be unpacked with the macros
    // below.
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
  }

  std::string ppd(const char *name) { return std::string("PPD=") + TELV_PPD_DIR + "/" + name; }

  std::string dir_;
};

TEST_F(FilterProgram, FailuresSayWhatWentWrong) {
  const std::string doc = TELV_TEST_DOCUMENT;
  struct Case {
    std::string filter;
    std::string env;
    std::string args;
    std::string message;
  };
  // The file() calls run while this table is built, so all documents exist before the first run.
  // missing.ps is deliberately never created. The row with MediaType and Duplex is about the
  // combination, unlike the Sideways row, where a single value is refused.
  const Case cases[] = {
      {TELV_FILTER, "", "1 alice t 1 '' " + doc, "ERROR: No PPD file"},
      {TELV_FILTER, "PPD=/nonexistent.ppd", "1 alice t 1 '' " + doc, "ERROR: Cannot read the PPD"},
      {TELV_FILTER, ppd("morvek-lx4220.ppd"), "1 alice t 1", "ERROR: Usage:"},
      {TELV_FILTER, ppd("morvek-lx4220.ppd"), "1 alice t 1 Duplex=Sideways " + doc,
       "ERROR: The printer does not offer Duplex=Sideways"},
      {TELV_FILTER, ppd("morvek-lx4220.ppd"),
       "1 alice t 1 'MediaType=OHP Duplex=DuplexTumble' " + doc,
       "ERROR: These options cannot be used together on this printer"},
      {TELV_FILTER_NODRIVER, ppd("morvek-lx4220.ppd"), "1 alice t 1 '' " + doc,
       "ERROR: The TELV driver library is not installed"},
      {TELV_FILTER_NOGS, ppd("morvek-lx4220.ppd"), "1 alice t 1 '' " + doc,
       "ERROR: Ghostscript is not installed"},
      {TELV_FILTER, ppd("morvek-lx4220.ppd"), "1 alice t 1 '' " + file("doc.txt", "plain text\n"),
       "ERROR: Unsupported document format"},
      {TELV_FILTER, ppd("morvek-lx4220.ppd"), "1 alice t 1 '' " + dir_ + "/missing.ps",
       "ERROR: Cannot read the document"},
      {TELV_FILTER, ppd("morvek-lx4220.ppd"),
       "1 alice t 1 '' " + file("broken.pdf", "%PDF-1.4\nnot really a PDF\n"),
       "ERROR: pdftops could not convert the document"},
      {TELV_FILTER, ppd("morvek-lx4220.ppd"),
       "1 alice t 1 '' " + file("broken.ps", "%!PS\n/undefinedthing load\n"),
       "ERROR: Ghostscript failed to render the job"},
  };
  for (const auto &c : cases) {
    FilterRun r = run(c.filter, c.env, c.args);
    // Each failure has to end with exactly 1, so a crash or a shell error such as 127 does not
    // pass as a proper refusal.
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
}

TEST_F(FilterProgram, EmptyDocumentPrintsNothing) {
  // No file argument is given, so the document comes from standard input. An empty one is a
  // success with a note in the log, not an error.
  FilterRun r = run(TELV_FILTER, ppd("morvek-lx4220.ppd"), "1 alice t 1 ''", file("empty", ""));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("INFO: The document is empty"), std::string::npos) << r.err;
}

TEST_F(FilterProgram, RendersStandardInputWithAPageLinePerPage) {
  if (access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "gs is not installed";
  // The 2 is the copy count and comes back as the second number of each PAGE line.
  FilterRun r = run(TELV_FILTER, ppd("morvek-lx4220.ppd") + " PRINTER=office",
                    "9 alice Report 2 'sides=two-sided-long-edge'", TELV_TEST_DOCUMENT);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(r.out.empty());
  // One search for all three lines, so they must be in order with nothing logged between them.
  EXPECT_NE(r.err.find("PAGE: 1 2\nPAGE: 2 2\nPAGE: 3 2\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("INFO: The job was rendered"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  // No temporary file is left behind.
  EXPECT_EQ(std::system(("test -z \"$(find '" + dir_ + "' -name 'pstotelv-*')\"").c_str()), 0);
}

TEST_F(FilterProgram, CancelStopsGhostscriptAndCleansUp) {
  if (access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "gs is not installed";
  // So many pages that the job is still being rendered when the signal arrives.
  std::string doc = file("long.ps",
                         "%!PS\n1 1 100000 { pop /Helvetica findfont 12 scalefont setfont "
                         "72 72 moveto (page) show showpage } for\n");
  std::string err = dir_ + "/err";
  std::string ppd_env = ppd("morvek-lx4220.ppd");
  std::string tmpdir_env = "TMPDIR=" + dir_;
  // Forks and executes the filter directly instead of using run(), because the signal has to reach
  // the filter itself and not a shell in front of it.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null_fd = open("/dev/null", O_RDWR);
    // _exit skips the exit handlers and stdio buffers copied from the test process. 99 and 98
    // differ from the expected 1, so a failed setup cannot look like a canceled job.
    if (err_fd < 0 || null_fd < 0) _exit(99);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    char *const argv[] = {const_cast<char *>(TELV_FILTER), const_cast<char *>("1"),
                          const_cast<char *>("alice"),     const_cast<char *>("t"),
                          const_cast<char *>("1"),         const_cast<char *>(""),
                          const_cast<char *>(doc.c_str()), nullptr};
    // This is the filter's whole environment; nothing is inherited from the test run.
    char *const envp[] = {const_cast<char *>(ppd_env.c_str()),
                          const_cast<char *>(tmpdir_env.c_str()),
                          const_cast<char *>("PATH=/usr/bin:/bin"), nullptr};
    execve(TELV_FILTER, argv, envp);
    _exit(98);
  }
  // Cancel once the first pages are out.
  bool printing = false;
  // Polls up to 600 times at 50 ms, about 30 seconds in all. The space after the 2 keeps pages
  // such as 20 from matching.
  for (int i = 0; i < 600 && !printing; i++) {
    printing = read_file(err).find("PAGE: 2 ") != std::string::npos;
    if (!printing) usleep(50 * 1000);
  }
  // Not an ASSERT: after a timeout the test must still go on to signal the child and wait for it.
  EXPECT_TRUE(printing) << read_file(err);
  kill(pid, SIGTERM);
  int status = 0;
  // Waiting until the filter has ended makes the log complete and lets the search for temporary
  // files below see the final state.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // An unhandled SIGTERM would show as death by signal. A normal exit means the filter caught it
  // and ended by itself.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string log = read_file(err);
  EXPECT_NE(log.find("ERROR: The job was canceled"), std::string::npos) << log;
  EXPECT_EQ(log.find("PAGE: 100000 "), std::string::npos);
  // The find output is empty when no temporary file remains, which makes test -z, and so the
  // command, return 0.
  EXPECT_EQ(std::system(("test -z \"$(find '" + dir_ + "' -name 'pstotelv-*')\"").c_str()), 0);
}

#else

// Stands in for the tests above when TELV_FILTER is not defined, so the run shows a skip instead
// of silently having no such tests.
TEST(FilterProgram, NeedsTheDriver) {
  GTEST_SKIP() << "the driver library is not built";
}

#endif

}  // namespace
