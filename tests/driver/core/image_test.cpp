// Images and bitmap text: headers, corner points, data blocks and bands.
#include <vector>

#include "driver-fixture.h"

using namespace telvtest;

namespace {

std::string Header(std::vector<int> corners, int rows, int cols, const char *kind) {
  std::string s = "}U";
  for (int v : corners) s += Param(v);
  return s + Param(rows) + Param(cols) + kind + RS;
}

class ImageTest : public DriverTest {};

TEST_F(ImageTest, DrawImage02Depth1TakesRowsByStride) {
  OpenPage(kColorJob, 0);
  OpvpBrush blue{6, {255, 0, 0, 0}, 0, 0, nullptr};
  ASSERT_EQ(0, telvSetFillColor(id_, &blue));
  ASSERT_EQ(0, telvSetCurrentPoint(id_, int2fix(100), int2fix(200)));
  Mark();
  const unsigned char data[8] = {0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4};
  OpvpRectangle dest{{0, 0}, {int2fix(20), int2fix(4)}};
  ASSERT_EQ(0, telvDrawImage(id_, 10, 2, 1, OPVP_IMAGE_RAW, dest, 8, data));
  std::string expected = "}H1" + RS + "}T" + Param(0) + Param(0) + Param(1000) + RS +
                         Header({100, 200, 120, 204, 100, 204}, 2, 10, "1001") + "}Q110" +
                         Param(4) + RS + "\xA1\xA2\xB1\xB2";
  EXPECT_EQ(expected, Since());
}

TEST_F(ImageTest, DrawImage10RawRgbUsesSourcePitch) {
  OpenPage();
  OpvpCtm m{2.0f, 0.0f, 0.0f, 2.0f, 500.0f, 500.0f};  // translation is not applied
  ASSERT_EQ(0, telvSetCTM(id_, &m));
  ASSERT_EQ(0, telvSetCurrentPoint(id_, int2fix(10), int2fix(10)));
  Mark();
  std::string rows =
      "abcdefXYZ"
      "ghijklXYZ";  // 2 pixels of 3 bytes, pitch 9
  ASSERT_EQ(0, telvDrawImage1(id_, 2, 2, 9, OPVP_IMAGE_RAW, 3, 5, rows.data()));
  std::string expected = "}H0" + RS + Header({10, 10, 16, 20, 10, 20}, 2, 2, "8:11") + "}Q110" +
                         Param(12) + RS + "abcdefghijkl";
  EXPECT_EQ(expected, Since());
  // Gray colour space: depth 8; bilevel: depth 1; mask format: depth 1.
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_DEVICEGRAY));
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 2, 1, 4, OPVP_IMAGE_RAW, 2, 1, "wxyz"));
  EXPECT_NE(std::string::npos, Since().find("8001" + RS + "}Q110" + Param(2) + RS + "wx"));
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_BW));
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 9, 1, 2, OPVP_IMAGE_RAW, 9, 1, "\xFF\x80"));
  EXPECT_NE(std::string::npos, Since().find("}T"));
  EXPECT_NE(std::string::npos, Since().find("1001" + RS + "}Q110" + Param(2) + RS));
}

// A pitch of 0 is a stride of 0: the host hands over one row, drawn for
// every row of the image (Ghostscript's raster of 0). The block is the same
// as when that row is given height times with an explicit or padded pitch,
// for small images (gathered behind the header) and large ones (written from
// the host's data); nothing past the first row is read.
TEST_F(ImageTest, DrawImage10PitchZeroRepeatsTheFirstRow) {
  struct Case {
    int color_space, width, height, row_bytes;
    const char *kind;
  };
  const Case cases[] = {
      {OPVP_CS_BW, 12, 3, 2, "1001"},
      {OPVP_CS_DEVICEGRAY, 5, 2, 5, "8001"},
      {OPVP_CS_STANDARDRGB, 3, 2, 9, "8:11"},
      {OPVP_CS_STANDARDRGB, 700, 4, 2100, "8:11"},
      {OPVP_CS_DEVICEGRAY, 4958, 2, 4958, "8001"},
  };
  OpenPage();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    ASSERT_EQ(0, telvSetColorSpace(id_, c.color_space));
    std::string one_row, packed, padded;
    for (int i = 0; i < c.row_bytes; ++i) one_row += static_cast<char>(31 + i * 7);
    for (int row = 0; row < c.height; ++row) {
      packed += one_row;
      padded += one_row + "PAD";
    }
    // Exactly one row in a buffer of its own, so ASan catches a read past it.
    std::vector<char> only_row(one_row.begin(), one_row.end());
    std::string block = "}Q110" + Param(c.height * c.row_bytes) + RS + packed;
    std::string outputs[3];
    const int pitches[3] = {0, c.row_bytes, c.row_bytes + 3};
    for (int i = 0; i < 3; ++i) {
      Mark();
      const char *data = i == 0 ? only_row.data() : i == 2 ? padded.data() : packed.data();
      ASSERT_EQ(0, telvDrawImage1(id_, c.width, c.height, pitches[i], OPVP_IMAGE_RAW, c.width,
                                  c.height, data));
      outputs[i] = Since();
    }
    ASSERT_GE(outputs[0].size(), block.size());
    EXPECT_EQ(block, outputs[0].substr(outputs[0].size() - block.size()));
    EXPECT_NE(std::string::npos, outputs[0].find(std::string(c.kind) + RS + "}Q110"));
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0], outputs[2]);
  }
}

// Glyph-sized 1-bit rows (1 to 8 bytes) inside longer strides: the block
// holds exactly the row bytes, never the padding between rows, and nothing
// past the end of the last row is read (the buffer ends there, for ASan).
TEST_F(ImageTest, ShortRowsInLongStridesKeepOnlyTheRowBytes) {
  OpenPage();
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_BW));
  for (int width : {1, 8, 9, 23, 57, 64}) {
    for (int stride : {8, 13}) {
      for (int height : {1, 2, 7}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height << " stride " << stride);
        const int r = (width + 7) / 8;
        std::vector<char> data(static_cast<size_t>((height - 1) * stride + r), '\xEE');
        std::string packed;
        for (int row = 0; row < height; ++row) {
          for (int i = 0; i < r; ++i) {
            char b = static_cast<char>(row * 16 + i + 1);
            data[static_cast<size_t>(row * stride + i)] = b;
            packed += b;
          }
        }
        Mark();
        ASSERT_EQ(0, telvDrawImage1(id_, width, height, stride, OPVP_IMAGE_RAW, width, height,
                                    data.data()));
        std::string block = "1001" + RS + "}Q110" + Param(height * r) + RS + packed;
        std::string out = Since();
        ASSERT_GE(out.size(), block.size());
        EXPECT_EQ(block, out.substr(out.size() - block.size()));
      }
    }
  }
}

// On a gray page large RGB images are neutralized in a copy: the host's
// pixels stay as they were.
TEST_F(ImageTest, GrayPageLeavesTheHostsPixelsAlone) {
  OpenPage(kGrayJob);
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_STANDARDRGB));
  std::string pixels;
  for (int i = 0; i < 2000; ++i) pixels += std::string("\xff\x00\x00", 3);
  const std::string original = pixels;
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 1000, 2, 0, OPVP_IMAGE_RAW, 1000, 2, pixels.data()));
  EXPECT_EQ(original, pixels);
  std::string out = Since();
  EXPECT_EQ(std::string(6, '\x4c'), out.substr(out.size() - 6));
}

TEST_F(ImageTest, MaskOnGrayPageCarriesGrayButTextCarriesRgb) {
  OpenPage(kGrayJob, 0);
  OpvpBrush red{6, {0, 0, 255, 0}, 0, 0, nullptr};
  ASSERT_EQ(0, telvSetFillColor(id_, &red));
  OpvpRectangle dest{{0, 0}, {int2fix(8), int2fix(1)}};
  Mark();
  ASSERT_EQ(0, telvDrawImage(id_, 8, 1, 1, 0, dest, 1, "\xF0"));
  EXPECT_EQ(0u, Since().find("}H1" + RS + "}T" + Param(702) + RS));
  ASSERT_EQ(0, telvSetCurrentPoint(id_, int2fix(50), int2fix(60)));
  Mark();
  // 12 x 2 glyph with a pitch of 32 bits: rows of 2 bytes every 4 bytes.
  ASSERT_EQ(0, telvDrawBitmapText(id_, 12, 2, 32, "\x11\x22\x00\x00\x33\x44\x00\x00"));
  std::string expected = "}H1" + RS + "}T" + Param(1000) + Param(0) + Param(0) + RS +
                         Header({50, 58, 62, 60, 50, 60}, 2, 12, "1001") + "}Q110" + Param(4) + RS +
                         "\x11\x22\x33\x44";
  EXPECT_EQ(expected, Since());
}

// Glyph corners go through the whole CTM, translation included, unlike image
// corners: (cx, cy - H), (cx + W, cy) and (cx, cy) in device integers.
TEST_F(ImageTest, BitmapTextCornersUseTheFullCtm) {
  OpenPage(kColorJob, 0);
  OpvpCtm m{2.0f, 0.0f, 0.0f, 3.0f, 100.0f, 50.0f};
  ASSERT_EQ(0, telvSetCTM(id_, &m));
  ASSERT_EQ(0, telvSetCurrentPoint(id_, int2fix(10), int2fix(20)));
  Mark();
  ASSERT_EQ(0, telvDrawBitmapText(id_, 8, 4, 8, "\1\2\3\4"));
  std::string out = Since();
  EXPECT_NE(std::string::npos, out.find(Header({120, 98, 136, 110, 120, 110}, 4, 8, "1001") +
                                        "}Q110" + Param(4) + RS + "\1\2\3\4"));
}

// Streamed RGB rows are r = 3 x width bytes, taken every r rounded up to 4.
TEST_F(ImageTest, StreamedRgbRowsSkipTheirPadding) {
  OpenPage();
  ASSERT_EQ(0, telvStartDrawImage1(id_, 1, 2, 4, OPVP_IMAGE_RAW, 1, 2));
  Mark();
  ASSERT_EQ(0, telvTransferDrawImage(id_, 8, "abc_def_"));
  std::string out = Since();
  ASSERT_EQ(0u, out.find("}Q11;"));
  EXPECT_EQ("abcdef", Unpack(out.substr(out.find('\x1e') + 1)));
  ASSERT_EQ(0, telvEndDrawImage(id_));
}

// A gray image whose rows are 8-bit (their count fits no 1-bit image) is
// widened to RGB; its header waits until the rows tell their depth.
TEST_F(ImageTest, StreamedGrayImageIsWidenedAndPacked) {
  OpenPage();
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_DEVICEGRAY));
  Mark();
  ASSERT_EQ(0, telvStartDrawImage1(id_, 5, 2, 5, OPVP_IMAGE_RAW, 5, 2));
  EXPECT_EQ("}H0" + RS, Since());
  EXPECT_REFUSED(telvStartDrawImage1(id_, 5, 2, 5, OPVP_IMAGE_RAW, 5, 2), TELV_ERR_STATE);
  EXPECT_REFUSED(telvDrawImage1(id_, 1, 1, 1, OPVP_IMAGE_RAW, 1, 1, "x"), TELV_ERR_STATE);
  EXPECT_REFUSED(telvEndPage(id_), TELV_ERR_STATE);
  Mark();
  const char rows[16] = {1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0};
  ASSERT_EQ(0, telvTransferDrawImage(id_, 16, rows));
  EXPECT_EQ(0, telvTransferDrawImage(id_, 0, nullptr));
  ASSERT_EQ(0, telvEndDrawImage(id_));
  std::string out = Since();
  std::string header = Header({0, 0, 5, 2, 0, 2}, 2, 5, "8:10");
  ASSERT_EQ(0u, out.find(header + "}Q11;"));
  out = out.substr(header.size());
  size_t rs = out.find('\x1e');
  std::string packed = out.substr(rs + 1);
  EXPECT_EQ(Param(static_cast<int>(packed.size())), out.substr(5, rs - 5));
  std::string band;
  for (char c : std::string("\1\2\3\4\5\6\7\10\11\12", 10)) band.append(3, c);
  EXPECT_EQ(band, Unpack(packed));
  EXPECT_REFUSED(telvEndDrawImage(id_), TELV_ERR_STATE);
  EXPECT_REFUSED(telvTransferDrawImage(id_, 16, rows), TELV_ERR_STATE);
}

TEST_F(ImageTest, StreamedBandsAnnounceTheLastOne) {
  OpenPage(kColorJob, 0);
  OpvpRectangle dest{{0, 0}, {int2fix(9), int2fix(3)}};
  ASSERT_EQ(0, telvStartDrawImage(id_, 9, 3, 1, 0, dest));
  const unsigned char row[4] = {0xFF, 0x80, 0, 0};  // 2 bytes padded to 4
  Mark();
  ASSERT_EQ(0, telvTransferDrawImage(id_, 4, row));
  EXPECT_EQ(0u, Since().find("}Q10;"));
  Mark();
  const unsigned char two[8] = {1, 2, 0, 0, 3, 4, 0, 0};
  ASSERT_EQ(0, telvTransferDrawImage(id_, 8, two));
  EXPECT_EQ(0u, Since().find("}Q11;"));
  EXPECT_EQ(3, Ctx()->image_rows);
  ASSERT_EQ(0, telvEndDrawImage(id_));
  EXPECT_EQ(0, telvEndPage(id_));
}

// A gray job carries no colour: RGB pixels become their gray level, in the
// same 24-bit layout, in one-call and in streamed images.
TEST_F(ImageTest, GrayPageNeutralizesRgbPixels) {
  OpenPage(kGrayJob);
  const unsigned char rgb[6] = {255, 0, 0, 10, 200, 30};
  Mark();
  ASSERT_EQ(0, telvDrawImage1(id_, 2, 1, 6, OPVP_IMAGE_RAW, 2, 1, rgb));
  std::string out = Since();
  // 0.299 * 255 = 76.2; 0.299 * 10 + 0.587 * 200 + 0.114 * 30 = 123.8.
  EXPECT_EQ("8:11" + RS + "}Q110" + Param(6) + RS + "\x4c\x4c\x4c\x7c\x7c\x7c",
            out.substr(out.find("8:11")));
  ASSERT_EQ(0, telvStartDrawImage1(id_, 2, 1, 6, OPVP_IMAGE_RAW, 2, 1));
  Mark();
  const unsigned char padded[8] = {255, 0, 0, 10, 200, 30, 0, 0};
  ASSERT_EQ(0, telvTransferDrawImage(id_, 8, padded));
  out = Since();
  EXPECT_EQ("\x4c\x4c\x4c\x7c\x7c\x7c", Unpack(out.substr(out.find('\x1e') + 1)));
  ASSERT_EQ(0, telvEndDrawImage(id_));
}

TEST_F(ImageTest, RefusalsAndEmptyImages) {
  Open(0);
  OpvpRectangle dest{{0, 0}, {256, 256}};
  const char data[64] = {};
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  EXPECT_REFUSED(telvDrawImage(id_, 1, 1, 8, 0, dest, 1, data), TELV_ERR_STATE);  // no page
  EXPECT_REFUSED(telvDrawBitmapText(id_, 1, 1, 8, data), TELV_ERR_STATE);
  EXPECT_REFUSED(telvTransferDrawImage(id_, 4, data), TELV_ERR_STATE);
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  EXPECT_REFUSED(telvTransferDrawImage(id_, 4, data), TELV_ERR_STATE);  // not started
  Mark();
  // Empty glyphs and empty data are accepted and write nothing.
  EXPECT_EQ(0, telvDrawBitmapText(id_, 0, 5, 8, nullptr));
  EXPECT_EQ(0, telvDrawBitmapText(id_, 5, 0, 8, nullptr));
  EXPECT_EQ(0, telvDrawImage(id_, 4, 4, 8, 0, dest, 0, nullptr));
  EXPECT_EQ("", Since());
  // Zero-size sources, missing data and strides shorter than a row.
  EXPECT_REFUSED(telvDrawImage(id_, 4, 0, 8, 0, dest, 16, data), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvDrawImage(id_, 0, 4, 8, 0, dest, 16, data), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvDrawImage(id_, 4, 4, 8, 0, dest, 16, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvDrawImage1(id_, 0, 0, 0, 0, 0, 0, data), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvStartDrawImage(id_, 0, 4, 8, 0, dest), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvStartDrawImage1(id_, 4, 0, 4, 0, 4, 0), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvDrawBitmapText(id_, 17, 1, 8, data), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvDrawBitmapText(id_, -1, 1, 8, data), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvDrawImage(id_, 4, 4, 24, 0, dest, 16, data), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvDrawImage1(id_, 4, 1, 8, 0, 4, 1, data), TELV_ERR_PARAM);  // RGB needs 12
  // Depths the device lacks: -4 after the transparency command.
  Mark();
  EXPECT_REFUSED(telvDrawImage(id_, 4, 4, 4, 0, dest, 16, data), TELV_ERR_DEVICE);
  EXPECT_EQ("}H1" + RS, Since());
  EXPECT_REFUSED(telvStartDrawImage(id_, 4, 4, 2, 0, dest), TELV_ERR_DEVICE);
  EXPECT_REFUSED(telvDrawImage1(id_, 4, 4, 4, 7, 4, 4, data), TELV_ERR_DEVICE);
  EXPECT_REFUSED(telvStartDrawImage1(id_, 4, 4, 4, -1, 4, 4), TELV_ERR_DEVICE);
  EXPECT_EQ(0, Ctx()->image_open);
}

}  // namespace
