// Entry points, operation tables, the context registry, graphics-state save
// and restore, and the refusal of unknown context ids.
#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "driver-fixture.h"

using namespace telvtest;

namespace {

// These tests open contexts through the 1.0 and 0.2 entry points and check the registry that maps
// ids to contexts, the tables the host calls through, and the saved graphics states. Refusals are
// checked together with their error code, and several tests also require that no output was
// written. Tests that close a context themselves reset id_, because it no longer names an open
// one.
class ContextTest : public DriverTest {};

TEST_F(ContextTest, IdsAreOneMoreThanTheLargestPresent) {
  int fd2 = memfd_create("second", 0);
  int fd3 = memfd_create("third", 0);
  int first = Open();
  OpvpProcs02 *procs = nullptr;
  int slots = 0;
  int second = OpenPrinter(fd2, "m", &slots, &procs);
  EXPECT_EQ(first + 1, second);
  EXPECT_EQ(74, slots);
  EXPECT_EQ(&API_Table, procs);
  ASSERT_EQ(0, ClosePrinter(first));
  id_ = 0;
  // The first context is gone, but the new id still follows the largest one present: with ids 1
  // and 2, closing 1 makes the next id 3, not 1.
  int third = OpenPrinter(fd3, nullptr, &slots, &procs);
  EXPECT_EQ(second + 1, third);
  extra_ids_ = {second, third};
  // The descriptors belong to the test, which opened them; closing a printer would leave them
  // open.
  close(fd2);
  close(fd3);
}

TEST_F(ContextTest, OpenRefusals) {
  Open();
  OpvpProcs10 *procs = nullptr;
  const int api[2] = {1, 0};
  // A context is already open on this descriptor, which is a state error although the arguments
  // are valid.
  EXPECT_REFUSED(opvpOpenPrinter(fd_, nullptr, api, &procs), TELV_ERR_STATE);
  // A descriptor other than fd_ is used so that the null table pointer is the cause of the refusal
  // and not the context already open.
  EXPECT_REFUSED(opvpOpenPrinter(fd_ + 100, nullptr, api, nullptr), TELV_ERR_PARAM);
  int slots;
  EXPECT_REFUSED(OpenPrinter(fd_ + 100, nullptr, &slots, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(opvpClosePrinter(12345), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(ClosePrinter(-1), TELV_ERR_CONTEXT);
}

TEST_F(ContextTest, TablesFillTheirSlots) {
  // The tables are read below as plain arrays of pointers. That works only while the structures
  // hold one pointer per slot and no padding.
  static_assert(sizeof(OpvpProcs10) == 71 * sizeof(void *));
  static_assert(sizeof(OpvpProcs02) == 74 * sizeof(void *));
  auto slots10 = reinterpret_cast<void *const *>(&api_proc_table);
  auto slots02 = reinterpret_cast<void *const *>(&API_Table);
  // The loops below only tell filled slots from empty ones. These checks on single slots would
  // catch a function placed in the wrong position, which would make the host call a different
  // operation.
  EXPECT_EQ(reinterpret_cast<void *>(opvpOpenPrinter), slots10[0]);
  EXPECT_EQ(reinterpret_cast<void *>(OpenPrinter), slots02[0]);
  EXPECT_EQ(reinterpret_cast<void *>(telvQueryColorSpace1), slots10[17]);
  EXPECT_EQ(reinterpret_cast<void *>(telvSetPaintMode), slots10[38]);
  EXPECT_EQ(reinterpret_cast<void *>(telvSetBgColor), slots10[42]);
  EXPECT_EQ(reinterpret_cast<void *>(telvDrawImage1), slots10[57]);
  EXPECT_EQ(reinterpret_cast<void *>(telvEndDrawImage), slots10[60]);
  EXPECT_EQ(nullptr, slots02[40]);
  EXPECT_EQ(nullptr, slots02[41]);
  EXPECT_EQ(reinterpret_cast<void *>(telvQueryROP), slots02[19]);
  EXPECT_EQ(reinterpret_cast<void *>(telvDrawBitmapText), slots02[59]);
  EXPECT_EQ(reinterpret_cast<void *>(telvEndDrawImage), slots02[63]);
  const int empty10[] = {9, 10, 22, 23, 54, 56, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
  // Works in both directions: a listed slot must be null and an unlisted one must not be. With 16
  // of 71 slots empty here and 19 of 74 in the other table, both have 55 filled.
  for (int i = 0; i < 71; ++i) {
    bool should_be_empty =
        std::find(std::begin(empty10), std::end(empty10), i) != std::end(empty10);
    EXPECT_EQ(should_be_empty, slots10[i] == nullptr) << "1.0 slot " << i;
  }
  const int empty02[] = {8, 9, 24, 25, 40, 41, 44, 56, 58, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73};
  for (int i = 0; i < 74; ++i) {
    bool should_be_empty =
        std::find(std::begin(empty02), std::end(empty02), i) != std::end(empty02);
    EXPECT_EQ(should_be_empty, slots02[i] == nullptr) << "0.2 slot " << i;
  }
}

// Every operation of both tables refuses an unknown context id with code -3
// and writes nothing.
TEST_F(ContextTest, UnknownIdIsRefusedEverywhere) {
  Open();
  // New ids follow the largest one present, so with a single context open this id cannot exist.
  const int bad = id_ + 99;
  OpvpCtm ctm{};
  OpvpFix fix = 0;
  int value = 0, count = 3, spaces[3];
  OpvpBrush brush{};
  OpvpPoint pts[3] = {};
  OpvpRectangle rect{};
  // The operations that take nothing but the id share one signature and can be called in a loop;
  // the others need arguments of their own and follow one by one.
  int (*calls[])(int) = {telvEndJob,         telvAbortJob,      telvEndDoc,      telvEndPage,
                         telvResetCTM,       telvInitGS,        telvSaveGS,      telvRestoreGS,
                         telvNewPath,        telvEndPath,       telvStrokePath,  telvFillPath,
                         telvStrokeFillPath, telvResetClipPath, telvEndDrawImage};
  for (auto call : calls) EXPECT_REFUSED(call(bad), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvStartJob(bad, "A=1"), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvStartDoc(bad, nullptr), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvStartPage(bad, nullptr), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetCTM(bad, &ctm), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvGetCTM(bad, &ctm), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvQueryColorSpace(bad, spaces, &count), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvQueryColorSpace1(bad, &count, spaces), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetColorSpace(bad, 6), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvGetColorSpace(bad, &value), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvQueryROP(bad, &count, spaces), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetROP(bad, 0xCC), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvGetROP(bad, &value), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetFillMode(bad, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvGetFillMode(bad, &value), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetLineWidth(bad, 256), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvGetLineWidth(bad, &fix), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetLineDash(bad, nullptr, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvGetLineDash1(bad, &count, &fix), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetLineDashOffset(bad, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetLineStyle(bad, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetLineCap(bad, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetLineJoin(bad, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetMiterLimit(bad, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetPaintMode(bad, 1), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvGetPaintMode(bad, &value), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetStrokeColor(bad, &brush), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetFillColor(bad, &brush), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetClipPath(bad, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvSetCurrentPoint(bad, 0, 0), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvLinePath(bad, 0, 1, pts), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvPolygonPath(bad, 1, &count, pts), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvRectanglePath(bad, 1, &rect), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvBezierPath(bad, 3, pts), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvDrawBitmapText(bad, 1, 1, 8, pts), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvDrawImage(bad, 1, 1, 8, 0, rect, 1, pts), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvDrawImage1(bad, 1, 1, 1, 0, 1, 1, pts), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvStartDrawImage(bad, 1, 1, 8, 0, rect), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvStartDrawImage1(bad, 1, 1, 1, 0, 1, 1), TELV_ERR_CONTEXT);
  EXPECT_REFUSED(telvTransferDrawImage(bad, 4, pts), TELV_ERR_CONTEXT);
  // One check at the end covers the whole sequence of refused calls.
  EXPECT_EQ("", Output());
}

TEST_F(ContextTest, NullOutArgumentsAreRefused) {
  Open();
  int count = 3;
  EXPECT_REFUSED(telvSetCTM(id_, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvGetCTM(id_, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvGetColorSpace(id_, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvGetLineWidth(id_, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvQueryColorSpace1(id_, nullptr, nullptr), TELV_ERR_PARAM);
  // The count is large enough for the three color spaces, so the null array is the only reason to
  // refuse.
  EXPECT_REFUSED(telvQueryColorSpace1(id_, &count, nullptr), TELV_ERR_PARAM);
  // A null array is refused only because the count is not 0; with a count of 0 it clears the
  // pattern.
  EXPECT_REFUSED(telvSetLineDash1(id_, 2, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvSetStrokeColor(id_, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvSetFillColor(id_, nullptr), TELV_ERR_PARAM);
  EXPECT_REFUSED(telvGetLineDash1(id_, nullptr, nullptr), TELV_ERR_PARAM);
}

TEST_F(ContextTest, RestoreWithNothingSavedKeepsTheState) {
  Open();
  // A width of 5 in 1/256 units, set beforehand so that a failed restore which changed the state
  // would show up in the value read back.
  ASSERT_EQ(0, telvSetLineWidth(id_, 5 * 256));
  EXPECT_REFUSED(telvRestoreGS(id_), TELV_ERR_STATE);
  OpvpFix w = 0;
  ASSERT_EQ(0, telvGetLineWidth(id_, &w));
  EXPECT_EQ(5 * 256, w);
}

// Saved states own their brush patterns; a restore brings back the saved
// attributes and the sanitizer build checks that the copies are released.
TEST_F(ContextTest, SaveRestoreBringsBackAttributesAndPatterns) {
  Open();
  // A plain byte array has no alignment for the record placed in it, so alignas supplies it. The 4
  // * 32 extra bytes hold the pattern rows behind the header.
  alignas(OpvpBrushData) unsigned char raw[sizeof(OpvpBrushData) + 4 * 32] = {};
  auto *pattern = reinterpret_cast<OpvpBrushData *>(raw);
  pattern->width = pattern->height = 32;
  pattern->pitch = 32;
  pattern->data[0] = 0x5A;
  OpvpBrush brush{6, {1, 2, 3, 0}, 0, 0, pattern};
  ASSERT_EQ(0, telvSetFillColor(id_, &brush));
  pattern->data[0] = 0;  // the driver keeps its own copy
  ASSERT_EQ(0, telvSetLineWidth(id_, 3 * 256));
  // Two saves push two states and the single restore below takes back one. The other is still
  // saved, with its own pattern copy, when the context is closed.
  ASSERT_EQ(0, telvSaveGS(id_));
  ASSERT_EQ(0, telvSaveGS(id_));
  // Replaces the patterned brush by one without a pattern, so the restore has to bring the pattern
  // back and not just leave it in place.
  OpvpBrush solid{6, {9, 9, 9, 0}, 0, 0, nullptr};
  ASSERT_EQ(0, telvSetFillColor(id_, &solid));
  ASSERT_EQ(0, telvSetLineWidth(id_, 7 * 256));
  ASSERT_EQ(0, telvRestoreGS(id_));
  OpvpFix w = 0;
  ASSERT_EQ(0, telvGetLineWidth(id_, &w));
  EXPECT_EQ(3 * 256, w);
  const Brush &fill = Ctx()->gs.fill_brush;
  ASSERT_NE(nullptr, fill.pattern);
  EXPECT_NE(pattern, fill.pattern);
  // 0x5A and not 0: the copy was made when the color was set, before the test cleared the byte in
  // its own record.
  EXPECT_EQ(0x5A, fill.pattern->data[0]);
  EXPECT_EQ(3, fill.color[2]);
  EXPECT_EQ("", Output());  // no clip in force: nothing to resend
  // One saved state stays on the stack and is released at close.
}

TEST_F(ContextTest, InitGSResetsEverything) {
  Open();
  OpvpCtm m{2, 0, 0, 2, 5, 5};
  ASSERT_EQ(0, telvSetCTM(id_, &m));
  ASSERT_EQ(0, telvSetLineCap(id_, 2));
  ASSERT_EQ(0, telvSetColorSpace(id_, 1));
  ASSERT_EQ(0, telvInitGS(id_));
  // Reads the state directly to see the initial values: identity matrix, color space 6, raster
  // operation 0xB8 and a miter limit of 10 in 1/256 units.
  GraphicsState *gs = GetGraphicsState(id_);
  EXPECT_EQ(1.0f, gs->ctm.a);
  EXPECT_EQ(0.0f, gs->ctm.e);
  EXPECT_EQ(0, gs->line_cap);
  EXPECT_EQ(6, gs->color_space);
  EXPECT_EQ(0xB8, gs->rop);
  EXPECT_EQ(10 * 256, gs->miter_limit);
  // telvInitGS has already reset the matrix, so it must be changed again; otherwise telvResetCTM
  // would have nothing to undo.
  ASSERT_EQ(0, telvSetCTM(id_, &m));
  ASSERT_EQ(0, telvResetCTM(id_));
  OpvpCtm got{};
  ASSERT_EQ(0, telvGetCTM(id_, &got));
  const OpvpCtm identity{1, 0, 0, 1, 0, 0};
  EXPECT_EQ(0, std::memcmp(&got, &identity, sizeof got));
}

// The output descriptor belongs to the host: close leaves it open.
TEST_F(ContextTest, CloseKeepsTheHostsDescriptor) {
  Open();
  // The job is started and never ended, so the printer is closed in the middle of a job.
  ASSERT_EQ(0, telvStartJob(id_, kColorJob));
  ASSERT_EQ(0, opvpClosePrinter(id_));
  id_ = 0;
  // F_GETFD fails with -1 on a closed descriptor, so another result proves it is still open.
  EXPECT_NE(-1, fcntl(fd_, F_GETFD));
  // The only context was removed, so the registry list is empty again.
  EXPECT_EQ(nullptr, g_printerlist);
}

TEST_F(ContextTest, SigtermHandlerEndsTheProcessCleanly) {
  Open();
  // The handler ends the process, so it runs in a child made by the death test. It must exit with
  // status 0 and not die from a signal; the empty pattern accepts whatever is written to stderr.
  EXPECT_EXIT(sigtermHandler(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ContextTest, DeleteAndLookupOfMissingContexts) {
  // Both error variables are cleared first, so the codes found below must come from these two
  // calls.
  opvpErrorNo = errorno = 0;
  // Here 0 comes with an error code, whereas the telv operations return 0 for success.
  EXPECT_EQ(0, DeletePrinterContext(4242));
  EXPECT_EQ(TELV_ERR_CONTEXT, opvpErrorNo);
  // A lookup that fails returns null, so callers must test the pointer before they use the state.
  EXPECT_EQ(nullptr, GetGraphicsState(4242));
  EXPECT_EQ(TELV_ERR_CONTEXT, errorno);
}

}  // namespace
