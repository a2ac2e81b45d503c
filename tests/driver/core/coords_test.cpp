// Number conversions at the edges of their ranges: values a host can pass
// (16-bit colours, negative fixed fractions, non-finite CTM entries) give
// defined results.
#include <cmath>
#include <limits>

#include "driver-fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CoordsTest, FloatToFixedClampsAndMapsNaNToZero) {
  struct Case {
    float in;
    OpvpFix out;
  } cases[] = {
      {0.0f, 0},
      {-0.5f, -128},
      {0.99999f, 255},
      {-1.5f, -384},
      {kNaN, 0},
      {kInf, INT32_MAX},
      {-kInf, INT32_MIN},
      {1e10f, INT32_MAX},
      {-1e10f, INT32_MIN},
      // The edges of the fixed range: 2^23 whole units.
      {8388607.5f, 2147483520},
      {8388608.0f, INT32_MAX},
      {-8388607.5f, -2147483520},
      {-8388608.0f, INT32_MIN},
      {1234.75f, 316096},
      {-1234.75f, -316096},
  };
  for (const Case &c : cases) EXPECT_EQ(c.out, float2fix(c.in)) << c.in;
}

TEST(CoordsTest, DoubleToIntIsDefinedEverywhere) {
  EXPECT_EQ(0, double2int(std::nan("")));
  EXPECT_EQ(INT32_MAX, double2int(1e300));
  EXPECT_EQ(INT32_MIN, double2int(-1e300));
  EXPECT_EQ(-1, double2int(-0.5));
  EXPECT_EQ(0, double2int(-0.49));
  EXPECT_EQ(3, double2int(2.5));
  EXPECT_EQ(-3, double2int(-2.5));
  EXPECT_EQ(INT32_MAX, double2int(2147483646.5));
  EXPECT_EQ(2147483646, double2int(2147483646.4));
  EXPECT_EQ(INT32_MIN, double2int(-2147483647.5));
  EXPECT_EQ(-2147483647, double2int(-2147483647.4));
}

// The fraction of a negative fixed value is counted upward from the whole
// part below it: -0x80 is -1 + 0.5.
TEST(CoordsTest, FixedToFloatOfNegativeFractions) {
  EXPECT_FLOAT_EQ(-0.5f, fix2float(-0x80));
  EXPECT_FLOAT_EQ(-1.0f / 256, fix2float(-1));
  EXPECT_FLOAT_EQ(-2.25f, fix2float(-576));
}

TEST(CoordsTest, NonFiniteCtmGivesDefinedDevicePoints) {
  const OpvpCtm bad{kNaN, 0.0f, 0.0f, kInf, 0.0f, 0.0f};
  EXPECT_EQ(0, Dev_x_fConv(int2fix(3), int2fix(4), &bad));
  EXPECT_EQ(INT32_MAX, Dev_y_fConv(int2fix(3), int2fix(4), &bad));
  EXPECT_EQ(0, Dev_x_fConvF(int2fix(3), int2fix(4), &bad));
  EXPECT_EQ(INT32_MAX, Dev_y_fConvF(int2fix(3), int2fix(4), &bad));
}

// Hosts send 16-bit colours (8-bit value x 257); only the low byte counts.
TEST(CoordsTest, ColourValuesTakeTheLowByte) {
  struct Case {
    int in, out;
  } cases[] = {{255 * 257, 1000}, {128 * 257, 501}, {0, 0}, {-1, 1000}, {0x1234, 203}};
  for (const Case &c : cases) EXPECT_EQ(c.out, pdConvColorValue(c.in)) << c.in;
  EXPECT_EQ(702, pdConvGrayValue(255 * 257, 0, 0));
  EXPECT_EQ(0, pdConvGrayValue(255 * 257, 255 * 257, 255 * 257));
}

}  // namespace
