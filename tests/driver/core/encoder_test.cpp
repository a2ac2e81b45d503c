// TELV encoder: parameter encoding, PackBits, set-up and job-end groups, and
// the number conversions.
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "driver-fixture.h"

using namespace telvtest;

namespace {

std::string Hex(const std::string &s) {
  std::string out;
  char b[4];
  // The loop variable is unsigned so that a byte such as 0x81 prints as "81 "; a negative char
  // would be widened to an int and print as FFFFFF81. Two digits, a space and the terminator
  // exactly fill b.
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  // Appending byte by byte keeps zero bytes, which a string built from a plain literal would stop
  // at.
  for (int b : v) s += static_cast<char>(b);
  return s;
}

// Standard PackBits decoder, written apart from the encoder.
std::vector<unsigned char> Unpack(const unsigned char *p, int n) {
  std::vector<unsigned char> out;
  for (int i = 0; i < n;) {
    // The count byte is read as signed: 0x02 copies the next 3 bytes, while 0xFE is -2 and repeats
    // the next byte 1 + 2 = 3 times.
    auto c = static_cast<signed char>(p[i++]);
    if (c >= 0) {
      out.insert(out.end(), p + i, p + i + c + 1);
      i += c + 1;
    } else {
      out.insert(out.end(), static_cast<size_t>(1 - c), p[i++]);
    }
  }
  return out;
}

// The last byte holds the low 4 bits of the magnitude, on 0x30 for zero and positive values and on
// 0x20 for negative ones. Higher bits go before it in groups of 6 on 0x40. For example, 600 = 37 x
// 16 + 8 gives 0x65 0x38, and -600 gives 0x65 0x28. INT_MIN matters because its magnitude does not
// fit an int.
TEST(ParamEncoding, KnownValues) {
  struct Case {
    int value;
    std::string bytes;
  } cases[] = {
      {0, "\x30"},
      {1, "\x31"},
      {-1, "\x21"},
      {15, "\x3F"},
      {16, "\x41\x30"},
      {-16, "\x41\x20"},
      {600, "\x65\x38"},
      {-600, "\x65\x28"},
      {1024, Bytes({0x41, 0x40, 0x30})},
      {65535, "\x7F\x7F\x3F"},
      {3277, "\x43\x4C\x3D"},
      {-118, "\x47\x26"},
      {INT_MAX, Bytes({0x47, 0x7F, 0x7F, 0x7F, 0x7F, 0x3F})},
      {INT_MIN, Bytes({0x48, 0x40, 0x40, 0x40, 0x40, 0x20})},
  };
  for (const Case &c : cases) {
    // The longest encoding is 6 bytes plus the terminator. No encoded byte is zero, so the buffer
    // can be read back as a C string.
    char buf[8];
    pdConvParam(buf, c.value);
    EXPECT_EQ(Hex(c.bytes), Hex(buf)) << c.value;
  }
  char buf[16];
  pdConvParam(buf, 600);
  // The second value goes where the first one's terminator was, so buf must already hold a
  // terminated string.
  pdConvParamAdd(buf, -1);
  EXPECT_EQ(Hex("\x65\x38\x21"), Hex(buf));
}

TEST(PackBits, KnownRuns) {
  // Expected strings with a zero count byte need an explicit length. Two equal bytes already form
  // a run, and runs stop at 128: 130 bytes become 0x81 (128 times) and 0xFF (twice).
  struct Case {
    std::string in, out;
  } cases[] = {
      {"AAA", "\xFE\x41"},
      {"ABC", "\x02\x41\x42\x43"},
      {"ABB", std::string("\x00\x41\xFF\x42", 4)},
      {"x", std::string("\x00x", 2)},
      {std::string(130, 'b'), "\x81\x62\xFF\x62"},
      {"AA", "\xFF\x41"},
  };
  for (const Case &c : cases) {
    std::vector<unsigned char> out(c.in.size() * 4 / 3 + 2);
    int n = packbitsCompress(out.data(), reinterpret_cast<const unsigned char *>(c.in.data()),
                             static_cast<int>(c.in.size()));
    EXPECT_EQ(Hex(c.out), Hex(std::string(reinterpret_cast<char *>(out.data()), n))) << c.in;
  }
  unsigned char out[4];
  EXPECT_EQ(0, packbitsCompress(out, reinterpret_cast<const unsigned char *>("A"), 0));
}

// Literal runs stop at 128 bytes; a literal byte before a pair costs 4 bytes
// for 3, the worst case the output buffer is sized for.
TEST(PackBits, LongLiteralAndWorstCase) {
  std::vector<unsigned char> in(300);
  // Neighbouring bytes always differ, even at the wrap from 255 to 0, so there are no runs. The
  // data splits into literals of 128, 128 and 44 bytes, which puts the second count byte at index
  // 129 and adds 3 bytes in all.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>(i);
  std::vector<unsigned char> out(in.size() * 4 / 3 + 2);
  int n = packbitsCompress(out.data(), in.data(), static_cast<int>(in.size()));
  EXPECT_EQ(127, out[0]);
  EXPECT_EQ(127, out[129]);
  EXPECT_EQ(300 + 3, n);
  EXPECT_EQ(in, Unpack(out.data(), n));

  std::vector<unsigned char> worst;
  for (int i = 0; i < 300; ++i) {
    // Masking to 7 bits keeps this byte from ever equalling 0xEE and joining a pair. Each triple
    // then packs to 00 xx FF EE, so 900 bytes become 1200.
    worst.push_back(static_cast<unsigned char>(i & 0x7F));
    worst.push_back(0xEE);
    worst.push_back(0xEE);
  }
  std::vector<unsigned char> packed(worst.size() * 4 / 3 + 2, 0xA5);
  n = packbitsCompress(packed.data(), worst.data(), static_cast<int>(worst.size()));
  EXPECT_EQ(static_cast<int>(worst.size() * 4 / 3), n);
  EXPECT_EQ(worst, Unpack(packed.data(), n));
}

TEST(PackBits, RandomDataRoundTrips) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> in(rng() % 700 + 1);
    // About half the bytes are zero and the rest are 1 to 3, so runs and literals of many lengths
    // alternate.
    for (auto &b : in) b = static_cast<unsigned char>(rng() % 3 == 0 ? 0 : rng() % 4);
    std::vector<unsigned char> out(in.size() * 4 / 3 + 2);
    int n = packbitsCompress(out.data(), in.data(), static_cast<int>(in.size()));
    ASSERT_LE(n, static_cast<int>(out.size()));
    ASSERT_EQ(in, Unpack(out.data(), n));
  }
}

TEST(Conversions, FixedPointAndRounding) {
  EXPECT_EQ(-384, float2fix(-1.5f));
  EXPECT_EQ(576, float2fix(2.25f));
  EXPECT_EQ(1, fix2int(0x80));
  // fix2int rounds halves upward, so -0.5 gives 0, whereas double2int below rounds them away from
  // zero, so -2.5 gives -3.
  EXPECT_EQ(0, fix2int(-0x80));
  EXPECT_EQ(-2, fix2int(-384 - 1));
  EXPECT_EQ(3, double2int(2.5));
  EXPECT_EQ(-3, double2int(-2.5));
  EXPECT_FLOAT_EQ(-1.5f, fix2float(-384));
  EXPECT_EQ(512, int2fix(2));
  EXPECT_EQ(1000, pdConvColorValue(255 * 257));
  EXPECT_EQ(501, pdConvColorValue(128));
  // Gray levels run opposite to colour values: black is 1000 and white is 0.
  EXPECT_EQ(702, pdConvGrayValue(255, 0, 0));
  EXPECT_EQ(0, pdConvGrayValue(255, 255, 255));
  EXPECT_EQ(1000, pdConvGrayValue(0, 0, 0));
  OpvpCtm m{2.0f, 0.0f, 0.0f, -1.0f, 10.0f, 500.0f};
  // x is 2 x 10 + 10 = 30 and y is -1 x 20 + 500 = 480. The F variant returns the same point in
  // fixed units, 30 x 256.
  EXPECT_EQ(30, Dev_x_fConv(int2fix(10), int2fix(20), &m));
  EXPECT_EQ(480, Dev_y_fConv(int2fix(10), int2fix(20), &m));
  EXPECT_EQ(int2fix(30), Dev_x_fConvF(int2fix(10), int2fix(20), &m));
}

// Each test gets its own fixture object and an empty in-memory file.
class SetupTest : public DriverTest {};

TEST_F(SetupTest, A4PortraitColourIsTheKnownSixtyBytes) {
  Open();
  FormParam f{2, 0, 0, 0, -1, 600, 1, -1, -1, 0, 0};
  // The pdtelv_ calls here return 1 on success, unlike the telv entry points, which return 0.
  ASSERT_EQ(1, pdtelv_PrtStart(Ctx(), &f));
  std::string expected = Bytes(
      {0x1B, 0x50, 0x34, 0x31, 0x3B, 0x36, 0x30, 0x30, 0x3B, 0x31, 0x4A, 0x1B, 0x5C, 0x1B, 0x5B,
       0x31, 0x22, 0x70, 0x1B, 0x3C, 0x1B, 0x5B, 0x31, 0x34, 0x70, 0x1B, 0x5B, 0x30, 0x23, 0x78,
       0x1B, 0x5B, 0x30, 0x26, 0x7D, 0x20, 0x40, 0x30, 0x1E, 0x23, 0x1E, 0x21, 0x30, 0x65, 0x38,
       0x31, 0x1E, 0x21, 0x31, 0x31, 0x1E, 0x24, 0x1E, 0x7D, 0x22, 0x47, 0x26, 0x47, 0x26, 0x1E});
  // The whole output is compared, so this also requires that opening a context writes nothing.
  EXPECT_EQ(Hex(expected), Hex(Output()));
}

TEST_F(SetupTest, OptionalRowsFollowTheForm) {
  Open();
  // Landscape, duplex, gray, toner saving, media type and binding: every
  // optional row appears with its value.
  FormParam f{2, 0, 0, 1, 30, 600, 0, 2, 1, 10, 1};
  ASSERT_EQ(1, pdtelv_PrtStart(Ctx(), &f));
  std::string out = Output();
  EXPECT_NE(std::string::npos, out.find("\x1b[0\"p"));
  EXPECT_NE(std::string::npos, out.find("\x1b[0;2;0'v"));
  EXPECT_NE(std::string::npos, out.find("\x1b[30't"));
  EXPECT_NE(std::string::npos, out.find("\x1b[15p"));
  EXPECT_NE(std::string::npos, out.find("\x1b[2;0#x"));
  // 600 dpi x 10 mm / 25.4 = 236.2, truncated.
  EXPECT_NE(std::string::npos, out.find("\x1b[1;236#w"));
  EXPECT_NE(std::string::npos, out.find(" @1\x1e"));
  EXPECT_NE(std::string::npos, out.find("!1\x33\x1e"));
  // Rows keep their order: toner saving before ESC "<", media type after it.
  EXPECT_LT(out.find("'v"), out.find("\x1b<"));
  EXPECT_LT(out.find("\x1b<"), out.find("'t"));
}

TEST_F(SetupTest, MarginFollowsPageSizeAndResolution) {
  Open();
  struct Case {
    int page_size, resolution, margin;
  } cases[] = {
      {2, 600, 118},   // 5 mm
      {12, 600, 236},  // 10 mm
      {19, 600, 298},  // 12.6 mm: 297.6 rounds up
      {2, 300, 59},
  };
  for (const Case &c : cases) {
    // All cases share one context, so the mark limits Since() to the current case's bytes.
    Mark();
    FormParam f{c.page_size, 0, 0, 0, -1, c.resolution, 1, -1, -1, 0, 0};
    ASSERT_EQ(1, pdtelv_PrtStart(Ctx(), &f));
    // The margin is sent negated, twice, as the last group. It is rounded to nearest, unlike the
    // binding width above, which is truncated.
    std::string tail = "}\"" + Param(-c.margin) + Param(-c.margin) + RS;
    std::string out = Since();
    EXPECT_EQ(Hex(tail), Hex(out.substr(out.size() - tail.size()))) << c.page_size;
  }
}

TEST_F(SetupTest, FixedGroups) {
  Open();
  ASSERT_EQ(1, pdtelv_PrtInit(Ctx()));
  ASSERT_EQ(1, pdtelv_PrtEnd(Ctx()));
  ASSERT_EQ(1, pdtelv_Out_FF(Ctx()));
  EXPECT_EQ(Hex("\x1b%@%\x1e}p\x1e\x1bP0J\x1b\\\x0c"), Hex(Output()));
}

}  // namespace
