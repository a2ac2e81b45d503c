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

INSTANTIATE_TEST_SUITE_P(Resolutions, ClippedGlyphs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GlyphCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
