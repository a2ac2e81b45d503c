// Paths, painting and clipping.
#include "driver-fixture.h"

using namespace telvtest;

namespace {

class PathTest : public DriverTest {
 protected:
  // Defines a one-rectangle path and ends it.
  void Rect(int x0, int y0, int x1, int y1) {
    OpvpRectangle r{{int2fix(x0), int2fix(y0)}, {int2fix(x1), int2fix(y1)}};
    ASSERT_EQ(0, telvNewPath(id_));
    ASSERT_EQ(0, telvRectanglePath(id_, 1, &r));
    ASSERT_EQ(0, telvEndPath(id_));
  }
  std::string Block() {
    std::string out = Output();
    size_t start = out.find("}H");
    return out.substr(start, out.find("PF", start) - start);
  }
};

TEST_F(PathTest, RectangleFillUnderIdentity) {
  OpenPage();
  Rect(0, 0, 10, 20);
  ASSERT_EQ(0, telvFillPath(id_));
  std::string expected = "P(" + Param(0) + "0" + RS + "p10" + Param(0) + Param(0) + RS + "p402" +
                         Param(10) + Param(0) + Param(10) + Param(20) + Param(0) + Param(20) + RS +
                         "p0" + RS + "P)" + RS + Block() + "PF" + Param(0) + "0" + RS;
  EXPECT_EQ(expected, Since());
  EXPECT_EQ(47u, Block().size());
}

TEST_F(PathTest, SegmentsGoThroughTheCtm) {
  OpenPage();
  OpvpCtm m{2.0f, 0.0f, 0.0f, -2.0f, 100.0f, 1000.0f};
  ASSERT_EQ(0, telvSetCTM(id_, &m));
  ASSERT_EQ(0, telvNewPath(id_));
  Mark();
  ASSERT_EQ(0, telvSetCurrentPoint(id_, int2fix(1), int2fix(1)));
  // 2.75 * 2 = 5.5 rounds away from zero to 6.
  OpvpPoint line[2] = {{int2fix(5), int2fix(5)}, {2 * 256 + 192, 0}};
  ASSERT_EQ(0, telvLinePath(id_, OPVP_PATH_OPEN, 2, line));
  OpvpPoint curve[3] = {{0, 0}, {int2fix(1), 0}, {int2fix(1), int2fix(3)}};
  ASSERT_EQ(0, telvBezierPath(id_, 3, curve));
  std::string expected = "p10" + Param(102) + Param(998) + RS + "p402" + Param(110) + Param(990) +
                         Param(106) + Param(1000) + RS + "p404" + Param(100) + Param(1000) +
                         Param(102) + Param(1000) + Param(102) + Param(994) + RS;
  EXPECT_EQ(expected, Since());
  EXPECT_EQ(int2fix(1), Ctx()->current_x);
  EXPECT_EQ(int2fix(3), Ctx()->current_y);
}

TEST_F(PathTest, PolygonsAndCurrentPoint) {
  OpenPage();
  ASSERT_EQ(0, telvNewPath(id_));
  Mark();
  OpvpPoint pts[5] = {{0, 0},
                      {int2fix(4), 0},
                      {int2fix(4), int2fix(4)},
                      {int2fix(9), int2fix(9)},
                      {int2fix(8), int2fix(9)}};
  const int counts[2] = {3, 2};
  ASSERT_EQ(0, telvPolygonPath(id_, 2, counts, pts));
  std::string expected = "p10" + Param(0) + Param(0) + RS + "p402" + Param(4) + Param(0) +
                         Param(4) + Param(4) + RS + "p0" + RS + "p10" + Param(9) + Param(9) + RS +
                         "p402" + Param(8) + Param(9) + RS + "p0" + RS;
  EXPECT_EQ(expected, Since());
  // LinePath with flag 0 leaves the current point where SetCurrentPoint put it.
  EXPECT_EQ(int2fix(9), Ctx()->current_x);
  ASSERT_EQ(0, telvEndPath(id_));
  // SetCurrentPoint without an open path writes nothing but moves.
  Mark();
  ASSERT_EQ(0, telvSetCurrentPoint(id_, int2fix(42), int2fix(43)));
  EXPECT_EQ("", Since());
  EXPECT_EQ(int2fix(43), Ctx()->current_y);
}

TEST_F(PathTest, Refusals) {
  Open();
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  EXPECT_REFUSED(telvNewPath(id_), TELV_ERR_STATE);  // no page
  EXPECT_REFUSED(telvSetCurrentPoint(id_, 0, 0), TELV_ERR_STATE);
  ASSERT_EQ(0, telvStartPage(id_, nullptr));
  OpvpPoint pts[4] = {};
  EXPECT_REFUSED(telvLinePath(id_, 0, 1, pts), TELV_ERR_STATE);  // no path open
  EXPECT_REFUSED(telvEndPath(id_), TELV_ERR_STATE);
  EXPECT_REFUSED(telvStrokePath(id_), TELV_ERR_STATE);  // nothing ended, no clip
  EXPECT_REFUSED(telvSetClipPath(id_, 0), TELV_ERR_STATE);
  EXPECT_REFUSED(telvResetClipPath(id_), TELV_ERR_STATE);
  ASSERT_EQ(0, telvNewPath(id_));
  EXPECT_REFUSED(telvNewPath(id_), TELV_ERR_STATE);
  EXPECT_REFUSED(telvStrokePath(id_), TELV_ERR_STATE);  // still open
  Mark();
  EXPECT_REFUSED(telvBezierPath(id_, 4, pts), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvBezierPath(id_, 3, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvBezierPath(id_, -3, pts), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvLinePath(id_, 1, 2, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvLinePath(id_, 1, -1, pts), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvPolygonPath(id_, 1, nullptr, pts), TELV_ERR_PARAM);
  const int negative[1] = {-4};
  EXPECT_REFUSED(telvPolygonPath(id_, 1, negative, pts), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvRectanglePath(id_, 2, nullptr), TELV_ERR_PARAM);
  // Empty lists are accepted and write nothing.
  EXPECT_EQ(0, telvLinePath(id_, 0, 0, nullptr));
  EXPECT_EQ(0, telvBezierPath(id_, 0, nullptr));
  EXPECT_EQ(0, telvPolygonPath(id_, 0, nullptr, nullptr));
  EXPECT_EQ("", Since());
}

TEST_F(PathTest, ClipTakesARegisterAndPaintingReusesIt) {
  OpenPage();
  Rect(0, 0, 5, 5);
  Mark();
  ASSERT_EQ(0, telvSetClipPath(id_, OPVP_RULE_WINDING));
  EXPECT_EQ("}I1" + RS + "PC" + Param(0) + "0" + RS + "*0" + RS, Since());
  // No path ready, a clip in force: painting paints the clip path.
  Mark();
  ASSERT_EQ(0, telvStrokePath(id_));
  EXPECT_EQ("PS" + Param(0) + "0" + RS, Since().substr(Since().size() - 5));
  Rect(1, 1, 2, 2);
  EXPECT_EQ(1, Ctx()->gs.ready_path);
  // An ended path may be painted more than once.
  ASSERT_EQ(0, telvFillPath(id_));
  Mark();
  ASSERT_EQ(0, telvStrokeFillPath(id_));
  EXPECT_EQ("P&" + Param(1) + "0" + RS, Since().substr(Since().size() - 5));
  Mark();
  ASSERT_EQ(0, telvResetClipPath(id_));
  EXPECT_EQ("*1" + RS, Since());
  EXPECT_REFUSED(telvResetClipPath(id_), TELV_ERR_STATE);
}

// The clip rule goes out as a fill-mode command (any rule but 0 as 1) and is
// not kept: the next paint sends the state's own fill mode again.
TEST_F(PathTest, ClipRuleIsSentButNotStored) {
  OpenPage();
  struct Case {
    int rule;
    const char *fill_mode;
  } cases[] = {{0, "}I0"}, {1, "}I1"}, {7, "}I1"}};
  for (const Case &c : cases) {
    Rect(0, 0, 5, 5);
    Mark();
    ASSERT_EQ(0, telvSetClipPath(id_, c.rule));
    EXPECT_EQ(0u, Since().find(c.fill_mode + RS + "PC")) << c.rule;
    Rect(1, 1, 2, 2);
    Mark();
    ASSERT_EQ(0, telvFillPath(id_));
    EXPECT_EQ(0u, Since().find("}H0" + RS + "}I0" + RS)) << c.rule;
    ASSERT_EQ(0, telvResetClipPath(id_));
  }
}

TEST_F(PathTest, RestoreResendsTheSavedClip) {
  OpenPage();
  Rect(0, 0, 5, 5);
  ASSERT_EQ(0, telvSetClipPath(id_, OPVP_RULE_EVENODD));
  ASSERT_EQ(0, telvSaveGS(id_));
  Rect(1, 1, 3, 3);
  ASSERT_EQ(0, telvSetClipPath(id_, OPVP_RULE_EVENODD));
  EXPECT_EQ(1, Ctx()->gs.clip_path);
  Mark();
  ASSERT_EQ(0, telvRestoreGS(id_));
  EXPECT_EQ("PC" + Param(0) + "0" + RS + "*0" + RS, Since());
  EXPECT_EQ(0, Ctx()->gs.clip_path);
  // A restored state without a clip writes no "*1".
  ASSERT_EQ(0, telvResetClipPath(id_));
  ASSERT_EQ(0, telvSaveGS(id_));
  Rect(0, 0, 1, 1);
  ASSERT_EQ(0, telvSetClipPath(id_, 0));
  Mark();
  ASSERT_EQ(0, telvRestoreGS(id_));
  EXPECT_EQ("", Since());
}

// Registers held by saved clips stay taken; when all 16 are held, a new path
// is refused instead of being defined into a register the device lacks.
TEST_F(PathTest, AllSixteenRegistersInUse) {
  OpenPage();
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(0, telvNewPath(id_));
    ASSERT_EQ(i, Ctx()->path_number);
    ASSERT_EQ(0, telvEndPath(id_));
    ASSERT_EQ(0, telvSetClipPath(id_, 0));
    ASSERT_EQ(0, telvSaveGS(id_));
  }
  EXPECT_EQ(-1, GetEmptyPathID(Ctx()));
  Mark();
  EXPECT_REFUSED(telvNewPath(id_), TELV_ERR_STATE);
  EXPECT_EQ("", Since());
  EXPECT_EQ(0, Ctx()->path_open);
  // Releasing one saved state frees its register again.
  ASSERT_EQ(0, telvRestoreGS(id_));
  ASSERT_EQ(0, telvResetClipPath(id_));
  EXPECT_EQ(15, GetEmptyPathID(Ctx()));
  // Out-of-range numbers left in a state are never marked.
  Ctx()->gs.clip_active = 1;
  Ctx()->gs.clip_path = 99;
  EXPECT_EQ(15, GetEmptyPathID(Ctx()));
}

}  // namespace
