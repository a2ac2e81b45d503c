// Two-colour 1-bit images: a background colour set for opaque painting makes
// the zero bits print too, as a second mask drawn before the first.
#include "driver-fixture.h"

using namespace telvtest;

namespace {

std::string Header(const std::string &corners, int rows, int cols, const char *kind) {
  return "}U" + corners + Param(rows) + Param(cols) + kind + RS;
}

class ImageBgTest : public DriverTest {
 protected:
  // Opens a colour page with a white fill colour and the current point at
  // (10, 20), the way a host copies a bitmap.
  void Prepare() {
    OpenPage();
    OpvpBrush white{6, {255, 255, 255, 0}, 0, 0, nullptr};
    ASSERT_EQ(0, telvSetFillColor(id_, &white));
    ASSERT_EQ(0, telvSetCurrentPoint(id_, int2fix(10), int2fix(20)));
  }
  const std::string kWhite = "}T" + Param(1000) + Param(1000) + Param(1000) + RS;
  const std::string kBlack = "}T" + Param(0) + Param(0) + Param(0) + RS;
  const std::string kCorners =
      Param(10) + Param(20) + Param(22) + Param(22) + Param(10) + Param(22);
};

// Rows of 12 pixels (2 bytes) every 4 bytes; the zero bits go out inverted
// in the background colour, then the data as it came in the fill colour.
TEST_F(ImageBgTest, OpaqueBitmapPrintsBothColours) {
  Prepare();
  OpvpBrush black{6, {0, 0, 0, 0}, 0, 0, nullptr};
  ASSERT_EQ(0, telvSetPaintMode(id_, OPVP_PAINT_OPAQUE));
  ASSERT_EQ(0, telvSetBgColor(id_, &black));
  const unsigned char rows[8] = {0xF0, 0x0F, 0xEE, 0xEE, 0x81, 0xFF, 0xEE, 0xEE};
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 12, 2, 4, OPVP_IMAGE_MASK, 12, 2, rows));
  std::string expected = "}H0" + RS + "}H1" + RS + kBlack + Header(kCorners, 2, 12, "1001") +
                         "}Q110" + Param(4) + RS + std::string("\x0F\xF0\x7E\x00", 4) + kWhite +
                         Header(kCorners, 2, 12, "1001") + "}Q110" + Param(4) + RS +
                         "\xF0\x0F\x81\xFF";
  EXPECT_EQ(expected, Since());
}

// Without a background colour, or in transparent paint mode, a 1-bit image
// is the single mask it always was; so is one after the context that set the
// colour was closed and a new one got its number.
TEST_F(ImageBgTest, SingleMaskWhereNoBackgroundApplies) {
  const std::string single =
      "}H0" + RS + kWhite + Header(kCorners, 1, 8, "1001") + "}Q110" + Param(1) + RS + "\x3C";
  Prepare();
  ASSERT_EQ(0, telvSetPaintMode(id_, OPVP_PAINT_OPAQUE));
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 8, 1, 1, OPVP_IMAGE_MASK, 12, 2, "\x3C"));
  EXPECT_EQ(single, Since());

  OpvpBrush black{6, {0, 0, 0, 0}, 0, 0, nullptr};
  ASSERT_EQ(0, telvSetBgColor(id_, &black));
  ASSERT_EQ(0, telvSetPaintMode(id_, OPVP_PAINT_TRANSPARENT));
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 8, 1, 1, OPVP_IMAGE_MASK, 12, 2, "\x3C"));
  EXPECT_EQ("}H1" + single.substr(3), Since());

  int old_id = id_;
  ASSERT_EQ(0, opvpClosePrinter(id_));
  id_ = 0;
  Prepare();
  ASSERT_EQ(old_id, id_) << "the new context should reuse the number";
  ASSERT_EQ(0, telvSetPaintMode(id_, OPVP_PAINT_OPAQUE));
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 8, 1, 1, OPVP_IMAGE_MASK, 12, 2, "\x3C"));
  EXPECT_EQ(single, Since());
}

// On a gray page both colours go as the gray levels that a single mask of
// that colour carries.
TEST_F(ImageBgTest, GrayPageCarriesGrayLevels) {
  OpenPage(kGrayJob);
  OpvpBrush white{6, {255, 255, 255, 0}, 0, 0, nullptr};
  OpvpBrush black{6, {0, 0, 0, 0}, 0, 0, nullptr};
  auto mask_colour = [&](const OpvpBrush &b) {
    EXPECT_EQ(0, telvSetFillColor(id_, &b));
    Mark();
    EXPECT_EQ(0, telvDrawImage1(id_, 8, 1, 1, OPVP_IMAGE_MASK, 8, 1, "\x3C"));
    std::string out = Since();
    size_t t = out.find("}T");
    return out.substr(t, out.find(RS, t) + 1 - t);
  };
  const std::string black_level = mask_colour(black);
  const std::string white_level = mask_colour(white);
  ASSERT_NE(black_level, white_level);
  ASSERT_EQ(0, telvSetBgColor(id_, &black));
  ASSERT_EQ(0, telvSetPaintMode(id_, OPVP_PAINT_OPAQUE));
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 8, 1, 1, OPVP_IMAGE_MASK, 8, 1, "\x3C"));
  std::string out = Since();
  size_t bg = out.find(black_level);
  ASSERT_NE(std::string::npos, bg);
  EXPECT_NE(std::string::npos, out.find(white_level, bg + black_level.size()));
}

TEST_F(ImageBgTest, RefusesNoBrushAndUnknownContext) {
  Open();
  EXPECT_REFUSED(telvSetBgColor(id_, nullptr), TELV_ERR_PARAM);
  OpvpBrush black{6, {0, 0, 0, 0}, 0, 0, nullptr};
  EXPECT_REFUSED(telvSetBgColor(id_ + 100, &black), TELV_ERR_CONTEXT);
}

}  // namespace
