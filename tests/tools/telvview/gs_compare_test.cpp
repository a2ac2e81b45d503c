// What the printer receives against what Ghostscript draws: each document
// is rendered by gs png16m and, at the same resolution, by gs + the driver
// (opvp device) + telvview; the pages must agree pixel by pixel apart from
// edge differences. A failing comparison keeps the reference, the
// rendering and a diff image under the build tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "gs-render.h"
#include "integration/run-program.h"
#include "page-compare.h"

namespace {

namespace fs = std::filesystem;
using gsrender::GsArgs;
using gsrender::PageName;
using integration::RunProgram;
using integration::RunResult;

// The usual resolution of the comparison. Dash lengths travel to the
// printer in whole dots, so a document is compared at a resolution at which
// its dashes are whole dots: otherwise the pattern drifts along a long line
// (6 pt at 150 dpi is 12.5 dots, sent as 13) and the page differs for a
// reason the printer shares.
constexpr int kResolution = 150;
// Two dots a point: dashes in whole points are whole dots.
constexpr int kWholePoints = 144;

// Limits of a page that matches, calibrated on the documents below: pages
// that match show at most 0.0004 of their pixels differing and at most 32
// differing pixels in one square (hairlines one pixel apart where they meet
// a fill, glyph pixels where a slanted clip edge crosses a glyph); dashes
// that drift by half a dot a dash show 0.001 and 125 in one square, a lost
// 1-bit image 0.006 and 730.
constexpr double kMaxDifferingShare = 0.0005;
constexpr size_t kMaxInOneSquare = 64;

struct Document {
  const char *name;
  const char *path;  // PostScript, or PDF that goes through pdftops first
  const char *page_size;
  int pages;          // pages compared, from the first
  bool gray = false;  // a gray job against gs pnggray
  int resolution = kResolution;
};

const Document kDocuments[] = {
    // The sample's dashes are whole points; the attribute page's are
    // multiples of 0.48 pt, whole dots at 150 dpi.
    {"sample", TELV_TEST_SAMPLE, "A4", 3, false, kWholePoints},
    {"attributes", TELV_TEST_ATTRIBUTES, "A4", 3},
    {"cups_testpage", "/usr/share/cups/data/default-testpage.pdf", "A4", 1},
    {"color_management", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf", "Letter", 3},
    {"sample_gray", TELV_TEST_SAMPLE, "A4", 3, true, kWholePoints},
    {"cups_testpage_gray", "/usr/share/cups/data/default-testpage.pdf", "A4", 1, true},
};

struct PageCase {
  const Document *doc;
  int page;
};

void PrintTo(const PageCase &c, std::ostream *os) {
  *os << c.doc->name << " page " << c.page;
}

std::vector<PageCase> AllPages() {
  std::vector<PageCase> cases;
  for (const Document &d : kDocuments)
    for (int p = 1; p <= d.pages; ++p) cases.push_back({&d, p});
  return cases;
}

bool EndsWith(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class GsCompare : public testing::TestWithParam<PageCase> {};

// Renders the document both ways into `dir` and compares one page. The
// job goes through the driver and the job module as in printing, so each
// page's set-up (a landscape page among portrait ones) is the module's.
TEST_P(GsCompare, PageMatchesGhostscript) {
  const Document &doc = *GetParam().doc;
  const int page = GetParam().page;
  if (!fs::exists(doc.path)) GTEST_SKIP() << doc.path << " is not installed";
  const std::string dir =
      std::string(TELV_TEST_OUT_DIR) + "/telvview-compare-" + doc.name + "-" + std::to_string(page);
  fs::remove_all(dir);
  fs::create_directories(dir);

  std::string input = doc.path;
  if (EndsWith(input, ".pdf")) {
    // As the print filter does: the PDF becomes PostScript for gs.
    const std::string ps = dir + "/document.ps";
    RunResult r = RunProgram(
        {"/usr/bin/pdftops", "-f", "1", "-l", std::to_string(doc.pages), input, ps}, {}, "", true);
    ASSERT_EQ(r.status, 0) << r.out;
    input = ps;
  }

  ASSERT_NO_FATAL_FAILURE(
      gsrender::RenderBothWays({input, doc.page_size, doc.resolution, doc.gray}, page, dir));

  pagecompare::Page a, b, diff;
  ASSERT_TRUE(pagecompare::load_png(PageName(dir, "reference", page), &a));
  ASSERT_TRUE(pagecompare::load_png(PageName(dir, "rendering", page), &b));
  const pagecompare::Result c = pagecompare::compare(a, b, &diff);
  ASSERT_TRUE(c.sizes_match) << a.width << "x" << a.height << " against " << b.width << "x"
                             << b.height;
  printf("%s page %d: %zu of %zu pixels differ (%.5f), at most %zu in one square\n", doc.name, page,
         c.differing, c.compared, c.fraction(), c.worst_tile);
  if (c.fraction() > kMaxDifferingShare || c.worst_tile > kMaxInOneSquare) {
    pagecompare::save_png(diff, PageName(dir, "diff", page));
    FAIL() << c.differing << " of " << c.compared << " pixels differ, " << c.worst_tile
           << " in one square; reference, rendering and "
           << "diff (differing pixels in red) are in " << dir;
  }
  fs::remove_all(dir);
}

// The job has exactly as many pages as gs draws of the same document.
TEST(GsComparePages, JobHasTheDocumentsPageCount) {
  const Document &doc = kDocuments[0];
  const std::string dir = std::string(TELV_TEST_OUT_DIR) + "/telvview-compare-pages";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> job = GsArgs("opvp", dir + "/job.telv", 30);
  job.push_back(std::string("-sDriver=") + TELV_TEST_DRIVER);
  job.push_back("-sJobInfo=PageSize=A4;Resolution=30;QXColorMode=color");
  job.push_back(doc.path);
  ASSERT_EQ(RunProgram(job, {}, TELV_TEST_GS_PRELOAD, true).status, 0);
  RunResult r =
      RunProgram({TELV_TEST_TELVVIEW, dir + "/job.telv", "-o", dir + "/p-%d.png"}, {}, "", true);
  ASSERT_EQ(r.status, 0) << r.out;
  for (int page = 1; page <= doc.pages; ++page)
    EXPECT_TRUE(fs::exists(dir + "/p-" + std::to_string(page) + ".png")) << page;
  EXPECT_FALSE(fs::exists(dir + "/p-" + std::to_string(doc.pages + 1) + ".png"));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Documents, GsCompare, testing::ValuesIn(AllPages()),
                         [](const testing::TestParamInfo<PageCase> &info) {
                           return std::string(info.param.doc->name) + "_page" +
                                  std::to_string(info.param.page);
                         });

}  // namespace
