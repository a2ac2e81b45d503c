// Streamed images as a host really sends them: the header announces exactly
// the rows that follow, the last band says so, and 1-bit or 8-bit rows under
// the gray colour space are read with the stride they came with.
#include <vector>

#include "driver-fixture.h"

using namespace telvtest;

namespace {

// The bands of a streamed image: expanded data of each, and whether each is
// announced as the last one.
struct Bands {
  std::vector<std::string> data;
  std::vector<bool> last;
  std::string All() const {
    std::string s;
    for (const auto &d : data) s += d;
    return s;
  }
};

// Reads the bands that follow the header in out (the header must be there).
Bands ReadBands(const std::string &out, const std::string &header) {
  Bands b;
  size_t pos = out.find(header);
  EXPECT_NE(std::string::npos, pos) << "no image header";
  if (pos == std::string::npos) return b;
  pos += header.size();
  while (pos < out.size() && out.compare(pos, 3, "}Q1") == 0) {
    bool last = out[pos + 3] == '1';
    size_t rs = out.find(RS, pos);
    std::string param = out.substr(pos + 5, rs - pos - 5);
    int n = 0;
    while (Param(n) != param && n < (1 << 22)) ++n;
    b.data.push_back(Unpack(out.substr(rs + 1, static_cast<size_t>(n))));
    b.last.push_back(last);
    pos = rs + 1 + static_cast<size_t>(n);
  }
  return b;
}

std::string Header(int rows, int cols, const char *kind) {
  std::string s = "}U";
  for (int v : {0, 0, cols, rows, 0, rows}) s += Param(v);
  return s + Param(rows) + Param(cols) + kind + RS;
}

// What the device should receive for rows of gray pixels: each level three
// times.
std::string Rgb(const std::vector<unsigned char> &levels) {
  std::string s;
  for (unsigned char v : levels) s.append(3, static_cast<char>(v));
  return s;
}

struct GrayCase {
  const char *name;
  int width, height;
  int bits;  // what the host really sends: 1 or 8
  std::vector<int> rows_per_call;
};

void PrintTo(const GrayCase &c, std::ostream *os) {
  *os << c.name;
}

class GrayStreamTest : public DriverTest, public ::testing::WithParamInterface<GrayCase> {};

// Rows padded to 4 bytes, sent in the calls of the case; the device must
// receive the announced rows as gray levels, ending with one last band.
TEST_P(GrayStreamTest, RowsAreReadWithTheirTrueDepth) {
  const GrayCase &c = GetParam();
  OpenPage();
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_DEVICEGRAY));
  const int row_bytes = c.bits == 1 ? (c.width + 7) / 8 : c.width;
  const int stride = (row_bytes + 3) / 4 * 4;
  int total_rows = 0;
  for (int n : c.rows_per_call) total_rows += n;
  std::vector<unsigned char> data(static_cast<size_t>(stride * total_rows), 0);
  std::vector<unsigned char> levels;  // of the announced rows only
  for (int row = 0; row < total_rows; ++row) {
    for (int x = 0; x < c.width; ++x) {
      unsigned v = (row * 7 + x * 13) % 251;
      unsigned char *p = data.data() + row * stride;
      unsigned char level;
      if (c.bits == 1) {
        bool on = v % 3 == 0;
        if (on) p[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        level = on ? 0xFF : 0x00;
      } else {
        p[x] = static_cast<unsigned char>(v);
        level = static_cast<unsigned char>(v);
      }
      if (row < c.height) levels.push_back(level);
    }
  }
  Mark();
  ASSERT_EQ(0,
            telvStartDrawImage1(id_, c.width, c.height, stride, OPVP_IMAGE_RAW, c.width, c.height));
  const unsigned char *p = data.data();
  for (int n : c.rows_per_call) {
    ASSERT_EQ(0, telvTransferDrawImage(id_, n * stride, p));
    p += n * stride;
  }
  ASSERT_EQ(0, telvEndDrawImage(id_));
  Bands b = ReadBands(Since(), Header(c.height, c.width, "8:10"));
  ASSERT_FALSE(b.data.empty());
  EXPECT_EQ(Rgb(levels), b.All());
  for (size_t i = 0; i < b.last.size(); ++i) EXPECT_EQ(i + 1 == b.last.size(), b.last[i]) << i;
  EXPECT_EQ(c.height, Ctx()->image_rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrayStreamTest,
                         ::testing::Values(
                             // Ghostscript's way with a 1-bit gray image: a few rows per call,
                             // every count also a whole number of 8-bit rows.
                             GrayCase{"one_bit_in_small_calls", 16, 24, 1, {4, 4, 4, 4, 4, 4}},
                             // A count that is no whole number of 8-bit rows tells at once.
                             GrayCase{"one_bit_told_by_count", 37, 3, 1, {3}},
                             // The last call may carry rows past the image; they are dropped.
                             GrayCase{"one_bit_with_extra_rows", 37, 5, 1, {24}},
                             GrayCase{"eight_bit_in_one_call", 5, 2, 8, {2}},
                             // Bytes keep coming after a 1-bit image would be complete.
                             GrayCase{"eight_bit_row_by_row", 16, 24, 8, std::vector<int>(24, 1)},
                             GrayCase{"eight_bit_told_by_count", 44, 3, 8, {1, 2}},
                             GrayCase{"eight_bit_with_extra_rows", 16, 6, 8, {2, 2, 9}}),
                         [](const auto &info) { return std::string(info.param.name); });

class ImageStreamTest : public DriverTest {};

// Up to 4 pixels wide, 1-bit and 8-bit gray rows have the same stride and
// cannot be told apart: the image is refused before anything but the
// transparency command is written, and the host may draw it otherwise.
TEST_F(ImageStreamTest, NarrowGrayImageIsRefused) {
  OpenPage();
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_DEVICEGRAY));
  for (int width : {1, 4}) {
    Mark();
    EXPECT_REFUSED(telvStartDrawImage1(id_, width, 3, 4, OPVP_IMAGE_RAW, width, 3),
                   TELV_ERR_DEVICE);
    EXPECT_EQ("}H0" + RS, Since());
    EXPECT_EQ(0, Ctx()->image_open);
  }
  // Masks and RGB images of that size are fine.
  ASSERT_EQ(0, telvStartDrawImage1(id_, 1, 1, 4, OPVP_IMAGE_MASK, 1, 1));
  ASSERT_EQ(0, telvEndDrawImage(id_));
  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_STANDARDRGB));
  ASSERT_EQ(0, telvStartDrawImage1(id_, 1, 1, 4, OPVP_IMAGE_RAW, 1, 1));
  ASSERT_EQ(0, telvEndDrawImage(id_));
}

// Rows past the announced height are dropped, and later calls write nothing.
TEST_F(ImageStreamTest, ExtraRowsAreDropped) {
  OpenPage();
  ASSERT_EQ(0, telvStartDrawImage1(id_, 2, 3, 8, OPVP_IMAGE_RAW, 2, 3));
  const std::string rows = "abcdef..ghijkl..mnopqr..stuvwx..yzABCD..";
  Mark();
  ASSERT_EQ(0, telvTransferDrawImage(id_, 40, rows.data()));
  ASSERT_EQ(0, telvTransferDrawImage(id_, 8, rows.data()));
  ASSERT_EQ(0, telvEndDrawImage(id_));
  Bands b = ReadBands(Header(3, 2, "8:10") + Since(), Header(3, 2, "8:10"));
  ASSERT_EQ(1u, b.data.size());
  EXPECT_TRUE(b.last[0]);
  EXPECT_EQ("abcdefghijklmnopqr", b.data[0]);
  EXPECT_EQ(3, Ctx()->image_rows);
}

// An image that ends early is completed with blank rows, so that the device
// reads no page data as pixels: white for images, nothing set for masks. An
// image that received nothing is completed the same way once its header is
// out, and leaves no trace when it is not.
TEST_F(ImageStreamTest, ShortImagesAreCompleted) {
  OpenPage();
  ASSERT_EQ(0, telvStartDrawImage1(id_, 2, 3, 8, OPVP_IMAGE_RAW, 2, 3));
  Mark();
  ASSERT_EQ(0, telvTransferDrawImage(id_, 8, "abcdef.."));
  ASSERT_EQ(0, telvEndDrawImage(id_));
  Bands b = ReadBands(Header(3, 2, "8:10") + Since(), Header(3, 2, "8:10"));
  ASSERT_EQ(2u, b.data.size());
  EXPECT_FALSE(b.last[0]);
  EXPECT_TRUE(b.last[1]);
  EXPECT_EQ("abcdef" + std::string(12, '\xff'), b.All());

  ASSERT_EQ(0, telvStartDrawImage1(id_, 9, 2, 4, OPVP_IMAGE_MASK, 9, 2));
  Mark();
  ASSERT_EQ(0, telvEndDrawImage(id_));
  b = ReadBands(Header(2, 9, "1000") + Since(), Header(2, 9, "1000"));
  ASSERT_EQ(1u, b.data.size());
  EXPECT_TRUE(b.last[0]);
  EXPECT_EQ(std::string(4, '\0'), b.data[0]);

  ASSERT_EQ(0, telvSetColorSpace(id_, OPVP_CS_DEVICEGRAY));
  Mark();
  ASSERT_EQ(0, telvStartDrawImage1(id_, 16, 2, 16, OPVP_IMAGE_RAW, 16, 2));
  ASSERT_EQ(0, telvEndDrawImage(id_));
  EXPECT_EQ("}H0" + RS, Since());
}

}  // namespace
