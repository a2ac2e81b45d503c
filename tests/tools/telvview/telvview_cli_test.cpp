// The telvview program: exit statuses and messages, PNG pages named by the
// pattern, one PDF for all pages, and job envelopes read like bare streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "integration/run-program.h"
#include "render-fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::cmd;
using integration::RunProgram;
using integration::RunResult;
using namespace renderfixture;

// Each test works in its own temporary directory: Write puts a job file there, View runs the real
// program as a child process, and the test checks the exit status, the merged output and the files
// left behind. The directory is the only state a test has, so tests need no particular order.
class Cli : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's with the unique name, so the template must be a writable array.
    char tmpl[] = "/tmp/telvview-cli-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // Also runs after a failed SetUp; dir_ is then still empty and nothing is removed.
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string &name, const std::string &bytes) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // program is started.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file that cannot be opened reads as an empty string, so tests assert exit status 0 before
  // they compare contents.
  static std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Runs telvview; standard error is merged into the output.
  static RunResult View(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {TELV_TEST_TELVVIEW};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {}, "", true);
  }

  std::string dir_;
};

// job() takes one such string per page, so the length of its list sets the page count.
const std::string kRedPage = rect(0, 0, 0, 100, 100) + fill(0, {1000, 0, 0});

// Status 2 stands for bad arguments and files that cannot be opened or written, status 1 for a job
// that is read but yields no output.
TEST_F(Cli, ExitStatusesAndMessages) {
  const std::string good = Write("good.telv", job({kRedPage, kRedPage}));
  const std::string head = fixture::kInit + fixture::setup(form72());
  // "Z" directly follows the head, so the offset in the expected message is head.size().
  const std::string bad = Write("bad.telv", head + "Z" + fixture::kRs);
  const std::string no_page = Write("nopage.telv", head + fixture::kJobEnd);
  const std::string out = dir_ + "/p-%d.png";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // expected in the output
  };
  // "3-1" runs backwards and is refused as an argument (2), while "3-" is well formed but selects
  // nothing from a two-page job (1).
  const Case cases[] = {
      {{}, 2, "usage"},
      {{good}, 2, "usage"},
      {{good, "-o", dir_ + "/page.png"}, 2, "needs exactly one %d"},
      {{good, "-r", "0", "-o", out}, 2, "-r needs"},
      {{good, "--pages", "3-1", "-o", out}, 2, "--pages needs"},
      {{good, "--frobnicate", "-o", out}, 2, "unknown option"},
      {{dir_ + "/missing.telv", "-o", out}, 2, "No such file"},
      {{bad, "-o", out}, 1, "offset " + std::to_string(head.size()) + ": unknown command byte"},
      {{no_page, "-o", out}, 1, "ejects no page"},
      {{good, "-o", dir_ + "/missing/p-%d.png"}, 2, "cannot write"},
      {{good, "--pages", "3-", "-o", out}, 1, "has 2 pages, none in the chosen range"},
      {{good, "-o", out}, 0, ""},
  };
  for (const Case &c : cases) {
    const RunResult r = View(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST_F(Cli, OnePngPerPageAtTheChosenResolution) {
  const std::string job_file = Write("job.telv", job({kRedPage, kRedPage, kRedPage}));
  // Files keep the page numbers of the job: with "2-" the first one is 002, not 001.
  const RunResult r = View({job_file, "-r", "36", "--pages", "2-", "-o", dir_ + "/page-%03d.png"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(dir_ + "/page-001.png"));
  EXPECT_FALSE(fs::exists(dir_ + "/page-004.png"));
  for (const char *name : {"/page-002.png", "/page-003.png"}) {
    cairo_surface_t *s = cairo_image_surface_create_from_png((dir_ + name).c_str());
    // cairo reports a missing or unreadable file through the surface's status, not through a null
    // pointer.
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << name;
    // A4 at 36 dpi.
    EXPECT_EQ(cairo_image_surface_get_width(s), 298) << name;
    // A4 is 841.89 points high, which gives 420.9 pixels at 36 dpi, so 421; the width of 297.6
    // likewise becomes 298.
    EXPECT_EQ(cairo_image_surface_get_height(s), 421) << name;
    cairo_surface_destroy(s);
  }
}

TEST_F(Cli, PdfHoldsEveryPageAsVectors) {
  // The empty middle page must still count, hence three pages below.
  const std::string job_file = Write("job.telv", job({kRedPage, "", kRedPage}));
  const RunResult r = View({job_file, "-o", dir_ + "/job.pdf"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string pdf = Read(dir_ + "/job.pdf");
  // rfind from position 0 can match only at the start of the file.
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // Page objects: "/Type /Page" not followed by "s" (that is the page tree).
  int pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1))
    pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 3);
  // Fills stay vectors: no page is turned into a picture.
  EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos);
}

// An envelope draws the same pixels as its bare TELV data, and an error
// inside it names the input offset as well as the TELV offset.
TEST_F(Cli, EnvelopeReadsLikeItsTelvData) {
  const std::string telv = job({kRedPage});
  const std::string raw = Write("raw.telv", telv);
  const std::string env = Write("env.telv", fixture::envelope(telv, 100));
  ASSERT_EQ(View({raw, "-o", dir_ + "/raw-%d.png"}).status, 0);
  ASSERT_EQ(View({env, "-o", dir_ + "/env-%d.png"}).status, 0);
  EXPECT_EQ(Read(dir_ + "/raw-1.png"), Read(dir_ + "/env-1.png"));
  EXPECT_FALSE(fs::exists(dir_ + "/env-2.png"));

  const std::string broken = fixture::kInit + fixture::setup(form72()) + "Z" + fixture::kRs;
  const RunResult r =
      View({Write("broken.telv", fixture::envelope(broken, 100)), "-o", dir_ + "/b-%d.png"});
  EXPECT_EQ(r.status, 1);
  // "Z" and the one-byte kRs end the data, so the bad byte sits at size - 2, counted without the
  // envelope's own bytes.
  EXPECT_NE(r.out.find("(envelope 1, telv offset " + std::to_string(broken.size() - 2) + ")"),
            std::string::npos)
      << r.out;
}

}  // namespace
