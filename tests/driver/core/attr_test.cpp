// Graphics-state operations and the attribute block written before paints.
#include <cstring>
#include <vector>

#include "driver-fixture.h"

using namespace telvtest;

namespace {

// Attribute setters only change the graphics state; their bytes go out with the next paint. The
// tests therefore set attributes, fill a small rectangle and examine the block written ahead of
// the fill command. Setters, getters and queries that need no paint are checked through their
// return codes and the values read back.
class AttrTest : public DriverTest {
 protected:
  // The attribute block as the next fill writes it (everything between the
  // end of the path and the "PF" command).
  std::string BlockOfNextFill() {
    OpvpRectangle r{{0, 0}, {int2fix(1), int2fix(1)}};
    EXPECT_EQ(0, telvNewPath(id_));
    EXPECT_EQ(0, telvRectanglePath(id_, 1, &r));
    EXPECT_EQ(0, telvEndPath(id_));
    // The mark is set after the path has ended, so the path's own bytes stay out of the result.
    Mark();
    EXPECT_EQ(0, telvFillPath(id_));
    std::string out = Since();
    // Searches from the end, so the same two letters inside earlier pattern data would not cut the
    // block short.
    return out.substr(0, out.rfind("PF"));
  }
};

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

const std::string kInitialBlock10 = Bytes(
    {0x7D, 0x48, 0x30, 0x1E, 0x7D, 0x49, 0x30, 0x1E, 0x46, 0x31, 0x31, 0x1E, 0x45, 0x31, 0x30, 0x1E,
     0x7D, 0x45, 0x30, 0x1E, 0x7D, 0x46, 0x32, 0x1E, 0x7D, 0x4D, 0x43, 0x4C, 0x3D, 0x1E, 0x7D, 0x47,
     0x30, 0x1E, 0x47, 0x30, 0x30, 0x30, 0x1E, 0x49, 0x31, 0x1E, 0x4A, 0x30, 0x30, 0x30, 0x1E});

TEST_F(AttrTest, InitialBlockOfBothVersions) {
  OpenPage(kColorJob, 1);
  EXPECT_EQ(kInitialBlock10, BlockOfNextFill());
  opvpClosePrinter(id_);
  OpenPage(kColorJob, 0);
  std::string block02 = kInitialBlock10;
  // The two versions differ in this one byte, 0x30 against 0x31; the rest of the block has to be
  // identical.
  block02[2] = 0x31;
  EXPECT_EQ(block02, BlockOfNextFill());
}

TEST_F(AttrTest, ChangedAttributesReachTheNextBlock) {
  OpenPage();
  OpvpFix dash[3] = {int2fix(3), int2fix(5), int2fix(7)};
  ASSERT_EQ(0, telvSetPaintMode(id_, OPVP_PAINT_TRANSPARENT));
  ASSERT_EQ(0, telvSetFillMode(id_, OPVP_RULE_WINDING));
  // Fixed-point values have 256 steps per unit, so 100 is about 0.39. It goes out as 1, not 0.
  ASSERT_EQ(0, telvSetLineWidth(id_, 100));  // below 0.5: width 1
  ASSERT_EQ(0, telvSetLineStyle(id_, OPVP_LINE_DASH));
  // An odd number of dashes is doubled so that dashes and gaps pair up: 3 5 7 is sent as 3 5 7 3 5
  // 7, after the offset 2.
  ASSERT_EQ(0, telvSetLineDash1(id_, 3, dash));
  ASSERT_EQ(0, telvSetLineDashOffset(id_, int2fix(2)));
  ASSERT_EQ(0, telvSetLineCap(id_, OPVP_CAP_SQUARE));
  ASSERT_EQ(0, telvSetLineJoin(id_, OPVP_JOIN_BEVEL));
  ASSERT_EQ(0, telvSetMiterLimit(id_, int2fix(4)));
  // Component 2 is sent first and component 0 last, each on a scale of 0 to 1000. The 128 in the
  // second brush becomes 128 * 1000 / 255 = 501.96, which is cut to 501.
  OpvpBrush red{6, {0, 0, 255 * 257, 0}, 0, 0, nullptr};
  OpvpBrush mid{6, {0, 128, 0, 0}, 0, 0, nullptr};
  ASSERT_EQ(0, telvSetStrokeColor(id_, &red));
  ASSERT_EQ(0, telvSetFillColor(id_, &mid));
  // The whole block is compared, so an item that is missing, added or out of place fails the test.
  // The miter limit 4 appears as 8192, which is 4 * 2048.
  std::string expected = "}H1" + RS + "}I1" + RS + "F1" + Param(1) + RS + "}d,1" + Param(2) +
                         Param(3) + Param(5) + Param(7) + Param(3) + Param(5) + Param(7) + RS +
                         "E1," + RS + "}E2" + RS + "}F3" + RS + "}M" + Param(8192) + RS + "}G0" +
                         RS + "G" + Param(1000) + Param(0) + Param(0) + RS + "I1" + RS + "J" +
                         Param(0) + Param(501) + Param(0) + RS;
  EXPECT_EQ(expected, BlockOfNextFill());
}

TEST_F(AttrTest, GrayPageSendsOneValue) {
  OpenPage(kGrayJob);
  OpvpBrush red{6, {0, 0, 255, 0}, 0, 0, nullptr};
  ASSERT_EQ(0, telvSetStrokeColor(id_, &red));
  std::string block = BlockOfNextFill();
  // The separator directly after the number shows that one value is sent where a color page sends
  // three.
  EXPECT_NE(std::string::npos, block.find(RS + "G" + Param(702) + RS));
  EXPECT_NE(std::string::npos, block.find(RS + "J" + Param(1000) + RS));
}

TEST_F(AttrTest, PatternBrushes) {
  OpenPage();
  // The pattern rows follow the header in the same allocation: 32 rows of 4 bytes, 128 in total.
  std::vector<unsigned char> raw(sizeof(OpvpBrushData) + 4 * 32);
  auto *pattern = reinterpret_cast<OpvpBrushData *>(raw.data());
  pattern->width = pattern->height = 32;
  pattern->pitch = 32;
  for (int i = 0; i < 4 * 32; ++i) pattern->data[i] = static_cast<unsigned char>(i);
  OpvpBrush brush{6, {0, 0, 0, 0}, 0, 0, pattern};
  ASSERT_EQ(0, telvSetFillColor(id_, &brush));
  ASSERT_EQ(0, telvSetStrokeColor(id_, &brush));
  std::string rows(reinterpret_cast<char *>(pattern->data), 128);
  std::string block = BlockOfNextFill();
  // The same brush is registered once per use, as -10 for the stroke and -11 for the fill. The
  // rows run straight into the item that selects the pattern, with no separator between them, and
  // the color item still follows.
  EXPECT_NE(std::string::npos, block.find("}O1" + Param(-10) + RS + rows + "}G3*" + RS + "G"));
  EXPECT_NE(std::string::npos, block.find("}O1" + Param(-11) + RS + rows + "I+" + RS + "J"));

  // The device registers only 32 x 32 patterns: the paint fails with -4.
  pattern->width = pattern->height = 8;
  pattern->pitch = 8;
  // The setter accepts the 8 x 8 pattern and only the paint refuses it. It has to be called again
  // here because the driver works on its own copy, which later changes to the record do not reach.
  ASSERT_EQ(0, telvSetFillColor(id_, &brush));
  EXPECT_REFUSED(telvFillPath(id_), TELV_ERR_DEVICE);
  // A record with a negative size cannot be copied.
  pattern->pitch = -8;
  EXPECT_REFUSED(telvSetFillColor(id_, &brush), TELV_ERR_PARAM);
}

// Caps go out as their own number; joins in the device's numbering (miter 2,
// round 1, bevel 3).
TEST_F(AttrTest, CapAndJoinSelectors) {
  OpenPage();
  struct Case {
    int cap, join;
    const char *cap_bytes, *join_bytes;
  } cases[] = {{0, 0, "}E0", "}F2"}, {1, 1, "}E1", "}F1"}, {2, 2, "}E2", "}F3"}};
  for (const Case &c : cases) {
    ASSERT_EQ(0, telvSetLineCap(id_, c.cap));
    ASSERT_EQ(0, telvSetLineJoin(id_, c.join));
    std::string block = BlockOfNextFill();
    // The searched text spans both items, so it also fixes that the join comes directly after the
    // cap.
    EXPECT_NE(std::string::npos, block.find(c.cap_bytes + RS + c.join_bytes + RS)) << c.cap;
  }
}

TEST_F(AttrTest, DashPatterns) {
  Open();
  std::vector<OpvpFix> dash(20);
  for (int i = 0; i < 20; ++i) dash[i] = i + 1;
  OpvpFix got[16];
  int count = 0;
  // The two forms of these calls take count and array in opposite order. Three entries are stored
  // as six, and the getter returns the doubled pattern.
  ASSERT_EQ(0, telvSetLineDash1(id_, 3, dash.data()));
  ASSERT_EQ(0, telvGetLineDash1(id_, &count, got));
  ASSERT_EQ(6, count);
  EXPECT_EQ((std::vector<OpvpFix>{1, 2, 3, 1, 2, 3}), std::vector<OpvpFix>(got, got + 6));
  // Sixteen entries are the limit. Nine is odd and would double to 18, so it is refused although 9
  // itself is below 16.
  EXPECT_REFUSED(telvSetLineDash1(id_, 9, dash.data()), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvSetLineDash(id_, dash.data(), 17), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvSetLineDash(id_, dash.data(), -2), TELV_ERR_PARAM);
  ASSERT_EQ(0, telvSetLineDash(id_, dash.data(), 16));
  ASSERT_EQ(0, telvGetLineDash(id_, got, &count));
  EXPECT_EQ(16, count);
  EXPECT_EQ(16, got[15]);
  // The host clears the pattern with no array at all.
  ASSERT_EQ(0, telvSetLineDash1(id_, 0, nullptr));
  // A null array is accepted while the pattern is empty. The count still holds 16 from the call
  // above, so the getter must really write the 0.
  ASSERT_EQ(0, telvGetLineDash1(id_, &count, nullptr));
  EXPECT_EQ(0, count);
}

TEST_F(AttrTest, EnumeratedSettersRefuseOutOfRange) {
  Open();
  struct Case {
    int (*set)(int, int);
    int (*get)(int, int *);
    std::vector<int> good, bad;
  } cases[] = {
      {telvSetColorSpace, telvGetColorSpace, {6, 0, 1}, {2, 3, 5, 7, -1}},
      {telvSetFillMode, telvGetFillMode, {0, 1}, {2, -1}},
      {telvSetLineStyle, telvGetLineStyle, {0, 1}, {2, -1}},
      {telvSetLineCap, telvGetLineCap, {0, 1, 2}, {3, -1}},
      {telvSetLineJoin, telvGetLineJoin, {0, 1, 2}, {3, 100}},
  };
  // The accepted values are read back one by one; a refused value must then leave the last
  // accepted one in force.
  for (const Case &c : cases) {
    for (int v : c.good) {
      ASSERT_EQ(0, c.set(id_, v));
      int got = -99;
      ASSERT_EQ(0, c.get(id_, &got));
      EXPECT_EQ(v, got);
    }
    int before = -99;
    c.get(id_, &before);
    for (int v : c.bad) {
      EXPECT_REFUSED(c.set(id_, v), TELV_ERR_PARAM);
      // Starts at a different number than before, so a getter that wrote nothing could not make
      // the two compare equal.
      int after = -98;
      c.get(id_, &after);
      EXPECT_EQ(before, after);
    }
  }
}

TEST_F(AttrTest, RopAndColorSpaceQueries) {
  Open(0);
  int rop = 0;
  // 0xCC is accepted but stored as 0xB8, so the getter does not return what was set.
  ASSERT_EQ(0, telvSetROP(id_, 0xCC));
  ASSERT_EQ(0, telvGetROP(id_, &rop));
  EXPECT_EQ(0xB8, rop);
  EXPECT_REFUSED(telvSetROP(id_, 0xF0), TELV_ERR_PARAM);
  int rops[2] = {}, count = 1;
  // Room for one entry is too little for two. The call fails but writes the needed count, so the
  // caller can repeat it with a large enough array.
  EXPECT_REFUSED(telvQueryROP(id_, &count, rops), TELV_ERR_PARAM);
  EXPECT_EQ(2, count);
  ASSERT_EQ(0, telvQueryROP(id_, &count, rops));
  EXPECT_EQ(0xCC, rops[0]);
  EXPECT_EQ(0xB8, rops[1]);
  count = 0;
  // With a null array the call only reports the size and succeeds, even from a count of 0.
  // telvQueryColorSpace1 refuses a null array instead.
  ASSERT_EQ(0, telvQueryROP(id_, &count, nullptr));
  EXPECT_EQ(2, count);

  int spaces[3] = {}, n = 2;
  EXPECT_REFUSED(telvQueryColorSpace(id_, spaces, &n), TELV_ERR_PARAM);
  EXPECT_EQ(3, n);
  ASSERT_EQ(0, telvQueryColorSpace(id_, spaces, &n));
  EXPECT_EQ((std::vector<int>{6, 0, 1}), std::vector<int>(spaces, spaces + 3));
  // A count larger than needed is lowered to the number of entries written.
  n = 8;
  ASSERT_EQ(0, telvQueryColorSpace1(id_, &n, spaces));
  EXPECT_EQ(3, n);
}

TEST_F(AttrTest, PaintModeHelperReportsSuccessWithoutOutput) {
  Open();
  opvpErrorNo = 0;
  // The return value 1 comes together with a device error in opvpErrorNo, so the result alone does
  // not tell that nothing was written.
  EXPECT_EQ(1, pdtelv_Set_PaintMode(Ctx()));
  EXPECT_EQ(TELV_ERR_DEVICE, opvpErrorNo);
  EXPECT_EQ("", Output());
  // Unlike the enumerated setters, this one takes a value outside the known modes and keeps it.
  ASSERT_EQ(0, telvSetPaintMode(id_, 42));
  int mode = 0;
  ASSERT_EQ(0, telvGetPaintMode(id_, &mode));
  EXPECT_EQ(42, mode);
}

}  // namespace
