// Glyphs cut by a clip: gs cuts each cached glyph to the clip and hands the
// driver the part inside, which may start at any bit of a byte and end at
// any pixel of a row. The printer must print exactly the pixels gs draws.
// The page comparison forgives a pixel beside an edge, which would hide a
// lost or shifted column of glyph pixels, so here every pixel counts: the
// clip edges of the document fall on whole pixels at the resolutions below,
// where both renderings cut at the same pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "gs-render.h"
#include "integration/run-program.h"
#include "page-compare.h"

namespace {

namespace fs = std::filesystem;
using gsrender::PageName;
using integration::RunProgram;
using integration::RunResult;

struct GlyphCase {
  const char *name;
  int resolution;  // one or two pixels a point
  bool gray;
};

void PrintTo(const GlyphCase &c, std::ostream *os) {
  *os << c.name;
}

const GlyphCase kCases[] = {
    {"color_72dpi", 72, false},
    {"gray_144dpi", 144, true},
};

class ClippedGlyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(ClippedGlyphs, PrintEveryPixelGsDraws) {
  const GlyphCase &c = GetParam();
  const std::string dir = std::string(TELV_TEST_OUT_DIR) + "/telvview-glyphs-" + c.name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_NO_FATAL_FAILURE(
      gsrender::RenderBothWays({TELV_TEST_CLIPPED_GLYPHS, "A4", c.resolution, c.gray}, 1, dir));

  // The glyphs travel as 1-bit images, the path under test.
  RunResult dump = RunProgram({TELV_TEST_TELVDUMP, "--summary", dir + "/job.telv"});
  ASSERT_EQ(dump.status, 0) << dump.out;
  EXPECT_NE(dump.out.find(" depth=1 "), std::string::npos) << dump.out;

  pagecompare::Page want, got;
  ASSERT_TRUE(pagecompare::load_png(PageName(dir, "reference", 1), &want));
  ASSERT_TRUE(pagecompare::load_png(PageName(dir, "rendering", 1), &got));
  // The paper may round to a pixel more or less than gs's page; the glyphs
  // lie well inside it.
  ASSERT_LE(std::abs(want.width - got.width), 2);
  ASSERT_LE(std::abs(want.height - got.height), 2);
  size_t ink = 0, differing = 0;
  pagecompare::Page diff = want;
  for (int y = 0; y < std::min(want.height, got.height); ++y)
    for (int x = 0; x < std::min(want.width, got.width); ++x) {
      if (want.at(x, y) != 0xFFFFFF) ++ink;
      if (!pagecompare::same_color(want.at(x, y), got.at(x, y), pagecompare::kTolerance)) {
        ++differing;
        diff.pixels[static_cast<size_t>(y) * diff.width + x] = 0xFF0000;
      }
    }
  ASSERT_GT(ink, 0u) << "gs drew nothing";
  if (differing != 0) {
    pagecompare::save_png(diff, PageName(dir, "diff", 1));
    FAIL() << differing << " of " << ink << " glyph pixels differ; reference, rendering and "
           << "diff (differing pixels in red) are in " << dir;
  }
  fs::remove_all(dir);
}

// Pixels that are not white.
size_t InkOf(const pagecompare::Page &page) {
  size_t ink = 0;
  for (uint32_t p : page.pixels) ink += p != 0xFFFFFF;
  return ink;
}

// A job drawn smaller than its resolution (the main job's pictures: 600 dpi
// drawn at 150): a glyph cut by a clip reaches the printer row by row, each
// row a quarter of an output pixel high, and no row may vanish between the
// sampled pixel centres. The glyphs cover about as many pixels as gs's own
// drawing at the smaller resolution (rows that vanished left stripes and
// took away about a quarter of the ink).
TEST(ClippedGlyphsReduced, RowsOfAGlyphDoNotVanish) {
  const std::string dir = std::string(TELV_TEST_OUT_DIR) + "/telvview-glyphs-reduced";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_NO_FATAL_FAILURE(
      gsrender::RenderBothWays({TELV_TEST_CLIPPED_GLYPHS_STAR, "A4", 600, false}, 1, dir));
  std::vector<std::string> gs = gsrender::GsArgs("png16m", dir + "/small-ref-%03d.png", 150);
  gs.push_back(TELV_TEST_CLIPPED_GLYPHS_STAR);
  RunResult r = RunProgram(gs, {}, "", true);
  ASSERT_EQ(r.status, 0) << r.out;
  r = RunProgram({TELV_TEST_TELVVIEW, dir + "/job.telv", "-r", "150", "--pages", "1", "-o",
                  dir + "/small-%03d.png"},
                 {}, "", true);
  ASSERT_EQ(r.status, 0) << r.out;
  pagecompare::Page want, got;
  ASSERT_TRUE(pagecompare::load_png(PageName(dir, "small-ref", 1), &want));
  ASSERT_TRUE(pagecompare::load_png(PageName(dir, "small", 1), &got));
  const size_t want_ink = InkOf(want), got_ink = InkOf(got);
  ASSERT_GT(want_ink, 0u) << "gs drew nothing";
  EXPECT_GE(got_ink, want_ink * 8 / 10) << "pages in " << dir;
  EXPECT_LE(got_ink, want_ink * 14 / 10) << "pages in " << dir;
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ClippedGlyphs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GlyphCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
