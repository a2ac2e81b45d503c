// The renderer on hand-made TELV streams: what each drawing command puts
// on the page, page geometry from the set-up, and the commands it refuses.
#include <gtest/gtest.h>

#include "render-fixture.h"

namespace {

using fixture::cmd;
using namespace renderfixture;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kBlack = 0x000000;

struct Probe {
  int x, y;
  uint32_t color;
};

struct DrawCase {
  const char *name;
  std::string body;
  std::vector<Probe> probes;
};

// Two 2 x 2 1-bit rows: set bits at (0,0) and (1,1).
const std::string kDiagonalMask = std::string("\x80\x40", 2);

std::vector<DrawCase> DrawCases() {
  const std::string blue_ground = rect(0, 0, 0, 300, 300) + fill(0, {0, 0, 1000});
  return {
      {"rgb_fill",
       rect(0, 100, 100, 200, 200) + fill(0, {1000, 0, 0}),
       {{150, 150, kRed}, {90, 150, kWhite}, {210, 150, kWhite}}},
      {"gray_fill_counts_ink",
       rect(0, 100, 100, 200, 200) + fill(0, {1000}) + rect(1, 10, 10, 50, 50) + fill(1, {250}),
       {{150, 150, kBlack}, {30, 30, 0xBFBFBF}}},
      // Two squares in the same direction in one path: the inner one is
      // filled under the winding rule and left out under even-odd.
      {"winding_rule",
       cmd("P(", {0, 0}) + cmd("p10", {100, 100}) + cmd("p402", {300, 100, 300, 300, 100, 300}) +
           cmd("p0") + cmd("p10", {150, 150}) + cmd("p402", {250, 150, 250, 250, 150, 250}) +
           cmd("p0") + cmd("P)") + fill(0, {1000, 0, 0}, 1),
       {{200, 200, kRed}, {120, 120, kRed}}},
      {"even_odd_rule",
       cmd("P(", {0, 0}) + cmd("p10", {100, 100}) + cmd("p402", {300, 100, 300, 300, 100, 300}) +
           cmd("p0") + cmd("p10", {150, 150}) + cmd("p402", {250, 150, 250, 250, 150, 250}) +
           cmd("p0") + cmd("P)") + fill(0, {1000, 0, 0}, 0),
       {{200, 200, kWhite}, {120, 120, kRed}}},
      {"stroke_width",
       cmd("P(", {0, 0}) + cmd("p10", {100, 100}) + cmd("p402", {300, 100}) + cmd("P)") +
           stroke(0, {0, 0, 1000}, {.width = 20, .dashes = {}}),
       {{200, 108, kBlue}, {200, 92, kBlue}, {200, 113, kWhite}, {95, 100, kWhite}}},
      {"round_cap",
       cmd("P(", {0, 0}) + cmd("p10", {100, 100}) + cmd("p402", {300, 100}) + cmd("P)") +
           stroke(0, {0, 0, 1000}, {.width = 20, .cap = 1, .dashes = {}}),
       {{94, 100, kBlue}, {92, 92, kWhite}}},
      {"square_cap",
       cmd("P(", {0, 0}) + cmd("p10", {100, 100}) + cmd("p402", {300, 100}) + cmd("P)") +
           stroke(0, {0, 0, 1000}, {.width = 20, .cap = 2, .dashes = {}}),
       {{92, 92, kBlue}, {306, 106, kBlue}, {313, 100, kWhite}}},
      // Dashes in whole dots: 20 on, 20 off, and the same shifted by 20.
      {"dashes",
       cmd("P(", {0, 0}) + cmd("p10", {100, 100}) + cmd("p402", {300, 100}) + cmd("P)") +
           stroke(0, {0, 0, 1000}, {.width = 6, .dashes = {0, 20, 20}}) + cmd("P(", {1, 0}) +
           cmd("p10", {100, 200}) + cmd("p402", {300, 200}) + cmd("P)") +
           stroke(1, {0, 0, 1000}, {.width = 6, .dashes = {20, 20, 20}}),
       {{110, 100, kBlue}, {130, 100, kWhite}, {110, 200, kWhite}, {130, 200, kBlue}}},
      // A bevel join cuts the corner that a miter join fills.
      {"miter_and_bevel_joins",
       cmd("P(", {0, 0}) + cmd("p10", {100, 200}) + cmd("p402", {100, 100, 200, 100}) + cmd("P)") +
           stroke(0, {0, 0, 1000}, {.width = 20, .join = 2, .dashes = {}}) + cmd("P(", {1, 0}) +
           cmd("p10", {300, 200}) + cmd("p402", {300, 100, 400, 100}) + cmd("P)") +
           stroke(1, {0, 0, 1000}, {.width = 20, .join = 3, .dashes = {}}),
       {{92, 92, kBlue}, {292, 92, kWhite}, {305, 105, kBlue}}},
      {"clip",
       rect(0, 100, 100, 200, 200) + cmd("}I", {1}) + cmd("PC", {0, 0}) + cmd("*0") +
           rect(1, 0, 0, 300, 300) + fill(1, {1000, 0, 0}),
       {{150, 150, kRed}, {50, 50, kWhite}, {250, 250, kWhite}}},
      // A second clip replaces the first: the host hands over the whole
      // clip each time.
      {"clip_replaced",
       rect(0, 0, 0, 100, 100) + cmd("}I", {1}) + cmd("PC", {0, 0}) + cmd("*0") +
           rect(1, 200, 200, 300, 300) + cmd("PC", {1, 0}) + cmd("*0") + rect(2, 0, 0, 400, 400) +
           fill(2, {1000, 0, 0}),
       {{250, 250, kRed}, {50, 50, kWhite}}},
      {"clip_reset",
       rect(0, 100, 100, 200, 200) + cmd("}I", {1}) + cmd("PC", {0, 0}) + cmd("*0") + cmd("*1") +
           rect(1, 0, 0, 300, 300) + fill(1, {1000, 0, 0}),
       {{50, 50, kRed}, {150, 150, kRed}}},
      {"even_odd_clip",
       cmd("P(", {0, 0}) + cmd("p10", {100, 100}) + cmd("p402", {300, 100, 300, 300, 100, 300}) +
           cmd("p0") + cmd("p10", {150, 150}) + cmd("p402", {250, 150, 250, 250, 150, 250}) +
           cmd("p0") + cmd("P)") + cmd("}I", {0}) + cmd("PC", {0, 0}) + cmd("*0") +
           rect(1, 0, 0, 400, 400) + fill(1, {1000, 0, 0}),
       {{200, 200, kWhite}, {120, 120, kRed}, {50, 50, kWhite}}},
      // A mask of 2 x 2 pixels stretched over 100 x 100 dots: set bits in
      // the mask colour; clear bits leave the blue ground when transparent.
      {"mask_transparent",
       blue_ground + cmd("}H", {1}) + cmd("}T", {1000, 0, 0}) +
           image_header({100, 100, 200, 200, 100, 200}, 2, 2, 1, false) + block(kDiagonalMask),
       {{125, 125, kRed}, {175, 175, kRed}, {175, 125, kBlue}, {125, 175, kBlue}}},
      {"mask_opaque",
       blue_ground + cmd("}H", {0}) + cmd("}T", {1000, 0, 0}) +
           image_header({100, 100, 200, 200, 100, 200}, 2, 2, 1, false) + block(kDiagonalMask),
       {{125, 125, kRed}, {175, 125, kWhite}}},
      {"gray_image",
       cmd("}H", {1}) + image_header({100, 100, 200, 200, 100, 200}, 1, 2, 8, false) +
           block(std::string("\x00\x80", 2)),
       {{125, 150, kBlack}, {175, 150, 0x808080}}},
      {"rgb_image",
       cmd("}H", {1}) + image_header({100, 100, 200, 200, 100, 200}, 2, 1, 24, false) +
           block(std::string("\xff\x00\x00\x00\x00\xff", 6)),
       {{150, 125, kRed}, {150, 175, kBlue}}},
      // The same image upside down: the first row starts at the first
      // corner, here the bottom left one.
      {"image_corners_flip_rows",
       cmd("}H", {1}) + image_header({100, 200, 200, 100, 100, 100}, 2, 1, 24, false) +
           block(std::string("\xff\x00\x00\x00\x00\xff", 6)),
       {{150, 175, kRed}, {150, 125, kBlue}}},
      // Turned a quarter: a row runs down the page, rows follow leftwards.
      {"image_corners_quarter_turn",
       cmd("}H", {1}) + image_header({200, 100, 100, 200, 100, 100}, 1, 2, 24, false) +
           block(std::string("\xff\x00\x00\x00\x00\xff", 6)),
       {{150, 125, kRed}, {150, 175, kBlue}, {50, 150, kWhite}}},
      {"streamed_bands",
       cmd("}H", {1}) + image_header({100, 100, 200, 200, 100, 200}, 2, 1, 24, true) +
           band(std::string("\xff\x00\x00", 3), false) + band(std::string("\x00\x00\xff", 3), true),
       {{150, 125, kRed}, {150, 175, kBlue}}},
      // A streamed image whose last band never comes shows the rows that did.
      {"streamed_without_last_band",
       cmd("}H", {1}) + image_header({100, 100, 200, 200, 100, 200}, 2, 1, 24, true) +
           band(std::string("\xff\x00\x00", 3), false) + rect(0, 0, 0, 10, 10) + fill(0, {0}),
       {{150, 125, kRed}, {150, 175, kWhite}}},
  };
}

class Draw : public testing::TestWithParam<DrawCase> {};

TEST_P(Draw, PixelsShowTheCommands) {
  MemoryOutput out;
  const telvview::RenderResult r = render(job({GetParam().body}), out);
  ASSERT_FALSE(r.error) << r.error->message << " at " << r.error->offset;
  ASSERT_EQ(out.pages.size(), 1u);
  for (const Probe &p : GetParam().probes)
    EXPECT_EQ(out.pages[0].at(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(Commands, Draw, testing::ValuesIn(DrawCases()),
                         [](const testing::TestParamInfo<DrawCase> &info) {
                           return std::string(info.param.name);
                         });

// Page size and orientation come from each set-up; the origin command
// places device (0, 0).
TEST(Geometry, PageSizeOrientationAndOrigin) {
  struct Case {
    const char *name;
    fixture::Form form;
    int width, height;  // at 72 dpi
    Probe probe;        // where device (0..20, 0..20) shows
  };
  fixture::Form a4 = form72(), a4_landscape = form72(), letter = form72(), no_origin = form72();
  a4_landscape.page_format = 15;
  a4_landscape.landscape = 1;
  letter.page_format = 30;
  no_origin.margin = 0;  // origin left at the printable corner, 14 dots in
  const Case cases[] = {
      {"a4", a4, 595, 842, {5, 5, kRed}},
      {"a4_landscape", a4_landscape, 842, 595, {5, 5, kRed}},
      {"letter", letter, 612, 792, {5, 5, kRed}},
      {"origin_at_margin", no_origin, 595, 842, {30, 30, kRed}},
      {"origin_at_margin_outside", no_origin, 595, 842, {5, 5, kWhite}},
  };
  for (const Case &c : cases) {
    MemoryOutput out;
    const telvview::RenderResult r =
        render(job({rect(0, 0, 0, 20, 20) + fill(0, {1000, 0, 0})}, c.form), out);
    ASSERT_FALSE(r.error) << c.name << ": " << r.error->message;
    ASSERT_EQ(out.pages.size(), 1u) << c.name;
    EXPECT_EQ(out.pages[0].width, c.width) << c.name;
    EXPECT_EQ(out.pages[0].height, c.height) << c.name;
    EXPECT_EQ(out.pages[0].at(c.probe.x, c.probe.y), c.probe.color) << c.name;
  }
}

// A gray page prints colour image data in gray.
TEST(Geometry, GrayPageShowsImagesInGray) {
  fixture::Form gray = form72();
  gray.color = 0;
  MemoryOutput out;
  const std::string body = cmd("}H", {1}) +
                           image_header({100, 100, 200, 200, 100, 200}, 1, 1, 24, false) +
                           block(std::string("\xff\x00\x00", 3));
  ASSERT_FALSE(render(job({body}, gray), out).error);
  // 0.299 x 255 rounds to 76.
  EXPECT_EQ(out.pages[0].at(150, 150), 0x4C4C4Cu);
}

TEST(Pages, RangeDrawsOnlyTheChosenPagesButCountsAll) {
  const std::string red = rect(0, 0, 0, 50, 50) + fill(0, {1000, 0, 0});
  const std::string blue = rect(0, 0, 0, 50, 50) + fill(0, {0, 0, 1000});
  MemoryOutput out;
  telvview::RenderOptions options;
  options.first_page = 2;
  options.last_page = 2;
  const telvview::RenderResult r = render(job({red, blue, red}), out, options);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.pages, 3);
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(out.pages[0].number, 2);
  EXPECT_EQ(out.pages[0].at(25, 25), kBlue);
}

// The printer starts each page without a clip, and a blank page is a page.
TEST(Pages, ClipEndsWithThePageAndBlankPagesCount) {
  const std::string clipped = rect(0, 0, 0, 10, 10) + cmd("}I", {1}) + cmd("PC", {0, 0}) +
                              cmd("*0") + rect(1, 0, 0, 100, 100) + fill(1, {1000, 0, 0});
  const std::string after = rect(1, 0, 0, 100, 100) + fill(1, {1000, 0, 0});
  MemoryOutput out;
  ASSERT_FALSE(render(job({clipped, "", after}), out).error);
  ASSERT_EQ(out.pages.size(), 3u);
  EXPECT_EQ(out.pages[0].at(50, 50), kWhite);
  EXPECT_EQ(out.pages[1].at(50, 50), kWhite);
  EXPECT_EQ(out.pages[2].at(50, 50), kRed);
}

TEST(Pages, DrawingWithoutPageEjectIsReportedNotShown) {
  MemoryOutput out;
  const std::string telv = fixture::kInit + fixture::setup(form72()) + rect(0, 0, 0, 9, 9) +
                           fill(0, {0}) + "\f" + rect(0, 0, 0, 9, 9) + fill(0, {0}) +
                           fixture::kJobEnd;
  const telvview::RenderResult r = render(telv, out);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.pages, 1);
  EXPECT_EQ(out.pages.size(), 1u);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("after the last page eject"), std::string::npos);
}

// A dash pattern that would cut a path into more than a million dashes is
// drawn solid with a warning instead of taking minutes.
TEST(Pages, DashesFarShorterThanThePathAreDrawnSolid) {
  MemoryOutput out;
  const std::string body = cmd("P(", {0, 0}) + cmd("p10", {-2000000000, 100}) +
                           cmd("p402", {2000000000, 100}) + cmd("P)") +
                           stroke(0, {0, 0, 1000}, {.width = 6, .dashes = {0, 1, 1}});
  const telvview::RenderResult r = render(job({body}), out);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("drawn solid"), std::string::npos);
  EXPECT_EQ(out.pages[0].at(101, 100), kBlue);
  EXPECT_EQ(out.pages[0].at(100, 100), kBlue);
}

// Streams that cannot be drawn stop with the offset of the command and a
// reason; the pages before it are written, the page in progress is not.
TEST(Refusals, StopAtTheOffendingCommand) {
  struct Case {
    const char *name;
    std::string before;  // drawn on a page of its own first
    std::string bad;     // the command that is refused
    const char *message;
  };
  const std::string ok_page = rect(0, 0, 0, 9, 9) + fill(0, {0}) + "\f";
  const Case cases[] = {
      {"unknown_command", "", "Z" + fixture::kRs, "unknown command byte"},
      {"paint_of_undefined_path", "", cmd("PF", {7, 0}), "never defined"},
      {"segment_outside_path", "", cmd("p402", {1, 1}), "outside a path definition"},
      {"paint_inside_definition", "", cmd("P(", {0, 0}) + cmd("PS", {0, 0}), "being defined"},
      {"clip_apply_without_path", "", cmd("*0"), "without a clip path"},
      {"huge_image", "", image_header({0, 0, 10, 10, 0, 10}, 40000, 40000, 24, true),
       "larger than the renderer accepts"},
      {"image_data_beyond_header", "",
       image_header({0, 0, 10, 10, 0, 10}, 1, 1, 24, true) +
           band(std::string("\1\2\3\4\5\6", 6), true),
       "more rows than the image header announces"},
      {"cut_off_job", ok_page, cmd("P(", {0, 0}) + "p10", "in move_to"},
  };
  for (const Case &c : cases) {
    const std::string head = fixture::kInit + fixture::setup(form72()) + c.before;
    MemoryOutput out;
    const telvview::RenderResult r = render(head + c.bad + "\f", out);
    ASSERT_TRUE(r.error) << c.name;
    EXPECT_NE(r.error->message.find(c.message), std::string::npos)
        << c.name << ": " << r.error->message;
    EXPECT_GE(r.error->offset, head.size()) << c.name;
    EXPECT_LE(r.error->offset, head.size() + c.bad.size()) << c.name;
    EXPECT_EQ(out.pages.size(), c.before.empty() ? 0u : 1u) << c.name;
  }
}

TEST(Refusals, DrawingBeforeASetUp) {
  MemoryOutput out;
  const std::string telv = fixture::kInit + rect(0, 0, 0, 9, 9) + fill(0, {0}) + "\f";
  const telvview::RenderResult r = render(telv, out);
  ASSERT_TRUE(r.error);
  EXPECT_NE(r.error->message.find("before a complete device set-up"), std::string::npos);
}

// A page too large to allocate is refused with a message.
TEST(Refusals, HugePageIsNotAllocated) {
  fixture::Form huge = form72();
  huge.resolution = 1000000;
  huge.margin = 196850;
  std::string why;
  std::unique_ptr<telvview::PageOutput> out = telvview::make_null_output(0);
  const std::string telv = job({rect(0, 0, 0, 9, 9) + fill(0, {0})}, huge);
  const telvview::RenderResult r =
      telvview::render_telv(reinterpret_cast<const uint8_t *>(telv.data()), telv.size(), *out, {});
  ASSERT_TRUE(r.error);
  EXPECT_NE(r.error->message.find("too large to render"), std::string::npos) << r.error->message;
}

TEST(Output, PageFileNames) {
  struct Case {
    const char *pattern;
    int number;
    const char *name;  // nullptr: refused
  };
  const Case cases[] = {
      {"page-%03d.png", 7, "page-007.png"},
      {"p%d.png", 12, "p12.png"},
      {"100%%-%2d.png", 3, "100%- 3.png"},
      {"page.png", 1, nullptr},
      {"%d-%d.png", 1, nullptr},
      {"%s.png", 1, nullptr},
      {"%123d.png", 1, nullptr},
  };
  for (const Case &c : cases) {
    std::string name;
    const bool ok = telvview::page_file_name(c.pattern, c.number, &name);
    EXPECT_EQ(ok, c.name != nullptr) << c.pattern;
    if (ok && c.name) {
      EXPECT_EQ(name, c.name) << c.pattern;
    }
  }
}

}  // namespace
