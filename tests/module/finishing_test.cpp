// Finishing settings: the document attributes each option combination
// produces, one case per line, and the copy count.
#include "module/finishing.h"

#include <gtest/gtest.h>

#include "ext_test_util.h"

namespace telv::module {
namespace {

using test::hex;

// All document attributes in section order as "id=hex; ...".
std::string describe(const DocumentSection &s) {
  std::string out;
  // The two lists are joined with no mark between them, so a case checks the overall order but not
  // which list holds an attribute.
  for (const AttributeList *list : {&s.before_collate, &s.after_collate})
    for (const Attribute &a : *list) {
      // The separator goes before every attribute except the first of the whole string, so
      // expected texts carry none at the end.
      if (!out.empty()) out += "; ";
      out += std::to_string(a.id) + "=" + hex(a.value);
    }
  // Both lists being empty gives an empty string, so an expected "" asserts that the options
  // produced no attribute at all.
  return out;
}

// One table line for run(). The tables fill it by position, so a change in field order has to be
// carried through every case.
struct Case {
  std::vector<std::pair<const char *, const char *>> options;
  // Becomes model_method, where single bits change the form of the result: 0x8, for instance,
  // moves the inserter from attribute 2110 to 2284.
  int32_t mm;
  int32_t mm2;
  // Compared as a whole with the text from describe(), so an additional attribute fails a case
  // just as a missing one does.
  std::string expected;
};

// Gives every case its own options, parameters and section, so cases cannot influence each other.
// EXPECT_EQ lets the rest of the table run after a mismatch.
void run(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    option_list *head = nullptr;
    // Collects the options as readable text for the failure message, since the cases have no
    // names.
    std::string what;
    for (const auto &[k, v] : c.options) {
      option_list_add(&head, k, v, 0);
      what += std::string(k) + "=" + v + " ";
    }
    test::Options opts(head);
    job_params p{};
    p.model_method = c.mm;
    p.model_method2 = c.mm2;
    // Zero would be a valid descriptor number. With a descriptor set, copies stays 1 and the rest
    // goes to replay_count, as the last test here shows, so -1 keeps these cases on the plain
    // path.
    p.collate_fd = -1;
    DocumentSection s;
    finishing_evaluate(opts.get(), p, &s);
    EXPECT_EQ(describe(s), c.expected) << what << std::hex << "mm=" << c.mm << " mm2=" << c.mm2;
  }
}

// Ends the values of 2392 and 2481. It has no leading space, so the text joined in front of it
// must end with one.
const std::string k8Zeros = "00 00 00 00 00 00 00 00";
// The last 15 bytes shared by 2173 and 2174. Only the three bytes before them depend on the sheet
// options.
const std::string kSheetTail = "00 00 ff fe ff fe 00 00 00 00 00 00 00 00 03";

// QXTblOutputBin selects which bin names count: with table 1, Bin4 gives a value and Bin7 gives
// nothing. TrayB in table 2 also needs a finisher, and without one nothing is written. For the
// stackers, the chosen unit comes first in 339: a3 a4 for StackerAAuto, a4 a3 for StackerBAuto.
TEST(Finishing, OutputBinStackerAndBooklet) {
  // With model_method 0x200, a job without a Booklet option still gets 2176=01 00. Without that
  // bit, even an explicit None writes nothing.
  run({
      {{{"OutputBin", "Bin3"}}, 0, 0, "2009=12 03 00 00 00"},
      {{{"OutputBin", "subtray"}}, 0, 0, "2009=12 65 00 00 00"},
      {{{"OutputBin", "Bin7"}, {"QXTblOutputBin", "1"}}, 0, 0, ""},
      {{{"OutputBin", "Bin4"}, {"QXTblOutputBin", "1"}}, 0, 0, "2009=12 04 00 00 00"},
      {{{"OutputBin", "Tray"}, {"QXTblOutputBin", "-3"}}, 0, 0, "2009=12 64 00 00 00"},
      {{{"OutputBin", "TrayB"}, {"QXTblOutputBin", "2"}, {"QXFinisher", "FinisherS1"}},
       0,
       0,
       "2009=77 00 00 00 00"},
      {{{"OutputBin", "TrayB"}, {"QXTblOutputBin", "2"}}, 0, 0, ""},
      {{{"OutputBin", "TrayB"}, {"QXTblOutputBin", "13"}, {"QXFinisher", "None"}}, 0, 0, ""},
      {{{"OutputBin", "StackerAAuto"}, {"QXTblOutputBin", "10"}, {"QXFinisher", "StackerUnitA"}},
       0,
       0,
       "2009=19 00 00 00 00; 339=02 a3 a4 01"},
      {{{"OutputBin", "StackerBAuto"}, {"QXTblOutputBin", "10"}, {"QXFinisher", "StackerUnitAB"}},
       0,
       0,
       "2009=19 00 00 00 00; 339=02 a4 a3 01"},
      {{{"Booklet", "Left"}}, 0, 0, "2176=02 00"},
      {{{"Booklet", "None"}}, 0, 0, ""},
      {{}, 0x200, 0, "2176=01 00"},
      {{{"Booklet", "Right"}}, 0x200, 0, "2176=03 00"},
  });
}

// An offset count is written only when it is usable: 3 gives 2122=05 and 2328=00 03, a big-endian
// 16-bit number. A count of 1, or 30 against a maximum of 20, falls back to 2122=02 with no 2328.
TEST(Finishing, InserterAndPartition) {
  // With model_method2 0x10 the Collate option matters too: StapleCollate with offset gives
  // 2122=05 and a count of 1, while Collate=False gives 2122=02 although a count of 4 was asked
  // for.
  run({
      {{{"QXInserter", "True"}},
       0,
       0,
       "2110=09 01 01 00 b5 00 00 ff fe ff fe 00 00 00 00 00 00 00 00 03"},
      {{{"QXInserter", "True"}}, 0x8, 0, "2284=09 01 00 00 b5 01 00 00 00 00"},
      {{{"QXInserter", "False"}}, 0x8, 0, "2284=01 00"},
      {{{"QXOutputPartition", "offset"}}, 0, 0, "2122=02"},
      {{{"QXOutputPartition", "offset"}, {"QXOffsetNum", "3"}}, 0, 0, "2122=05; 2328=00 03"},
      {{{"QXOutputPartition", "offset"}, {"QXOffsetNum", "1"}}, 0, 0, "2122=02"},
      {{{"QXOutputPartition", "offset"}, {"QXOffsetNum", "30"}, {"QXUIOffsetMax", "20"}},
       0,
       0,
       "2122=02"},
      {{{"QXOutputPartition", "offset"}, {"QXTblOutputPartition", "1"}}, 0, 0, "2122=01"},
      {{{"QXOutputPartition", "offset"}, {"QXTblOutputPartition", "2"}},
       0,
       0,
       "2122=05; 2328=00 01"},
      {{{"QXOutputPartition", "None"}, {"QXTblOutputPartition", "3"}}, 0, 0, "2122=04"},
      {{{"QXOutputPartition", "None"}, {"QXTblOutputPartition", "7"}}, 0, 0, ""},
      {{{"QXOutputPartition", "rotation"}}, 0, 0x10, "2122=03"},
      {{{"QXOutputPartition", "other"}}, 0, 0x10, "2122=04"},
      {{{"QXOutputPartition", "offset"}, {"Collate", "StapleCollate"}, {"QXUIOffsetMax", "5"}},
       0,
       0x10,
       "2122=05; 2328=00 01"},
      {{{"QXOutputPartition", "offset"}, {"Collate", "False"}, {"QXOffsetNum", "4"}},
       0,
       0x10,
       "2122=02"},
  });
}

// All finishing operations share one attribute, 2010. Its first byte counts the four-byte groups
// that follow, so the case with staple, punch, trimming and crease starts with 04 and holds 16
// more bytes in that order. A staple location alone is not enough: with Collate=True nothing is
// stapled.
TEST(Finishing, StaplingPunchingAndFolding) {
  // Contradictory folds cancel out: QXZfolding and QXCfolding together write nothing. A fold whose
  // setting is absent is still written, as QXCfolding alone shows with e3.
  run({
      {{{"Collate", "Staple"}, {"StapleLocation", "TopLeft"}}, 0, 0, "2010=01 0c 66 00 ca"},
      {{{"Collate", "StapleGroup"}, {"StapleLocation", "Bottom"}}, 0, 0, "2010=01 0c 67 00 d6"},
      {{{"Collate", "EcoStapleCollate"}, {"StapleLocation", "TopRight"}},
       0,
       0,
       "2010=01 15 66 00 cc"},
      {{{"Collate", "True"}, {"StapleLocation", "TopLeft"}}, 0, 0, ""},
      {{{"QXPunch", "Left"}}, 0, 0, "2010=01 05 ff 00 d3"},
      {{{"QXPunch", "Left"}, {"QXMultiPunch", "Off"}}, 0, 0, ""},
      {{{"QXPunch", "Left"}, {"QXMultiPunch", "DualPunchUnit1"}},
       0,
       0,
       "2010=01 05 ff 00 f3; 2392=01 03 ff 13 01 " + k8Zeros},
      {{{"QXPunch", "Bottom"}, {"QXMultiPunch", "DualPunchUnit2"}},
       0,
       0,
       "2010=01 05 ff 00 f6; 2392=01 03 ff 18 01 " + k8Zeros},
      {{{"QXMultiPunch", "PunchUnitBU2"}}, 0, 0, "2392=01 03 ff 18 01 " + k8Zeros},
      {{{"QXMultiPunch", "PunchUnitBU2"}}, 0x4000000, 0, "2392=01 03 ff 03 01 " + k8Zeros},
      {{{"QXMultiPunch", "On"}}, 0x4000000, 0, "2392=01 03 ff 18 01 " + k8Zeros},
      {{{"QXZfolding", "True"}, {"QXCfolding", "True"}}, 0, 0, ""},
      {{{"QXCfolding", "True"}, {"QXCfoldSetting", "pattern4"}}, 0, 0, "2010=01 0a ff 00 e5"},
      {{{"QXCfolding", "True"}}, 0, 0, "2010=01 0a ff 00 e3"},
      {{{"QXDoubleParallelFolding", "True"}, {"QXDoubleParallelFoldSetting", "patternX"}},
       0,
       0,
       "2010=01 0a ff 00 e7"},
      {{{"QXHalfFolding", "False"}}, 0, 0, "2010=01 0a ff 00 00"},
      {{{"QXVfolding", "True"}, {"QXSaddleStitch", "True"}}, 0, 0, "2010=01 0e ff ff ff"},
      {{{"QXVfolding", "True"}, {"QXSaddleStitch", "False"}}, 0, 0, "2010=01 13 ff ff ff"},
      {{{"Collate", "Staple"},
        {"StapleLocation", "Left"},
        {"QXPunch", "Right"},
        {"QXTrimming", "True"},
        {"QXCrease", "LocationBook"}},
       0,
       0,
       "2010=04 0c 67 00 d3 05 ff 00 d4 03 ff ff ff 16 ff ff ff; 2452=02 00 f5"},
      {{{"QXPerforation", "Location1Any"}}, 0, 0, "2010=01 18 ff ff ff; 2480=02 00 03"},
  });
}

// The sheet number is the third byte and is limited by the maximum for the current finisher. From
// "FinA:3,FinB:10", FinB allows 10, so 5 stays 05 and 15 becomes 0a, also when the finisher is
// spelled finb. Zero is raised to 1. Without a maximum the requested number is not used, so 4
// gives 01.
TEST(Finishing, SaddleFolding) {
  // Both saddle folds take their number from QXSaddleFoldSheetsNum but have separate maximum
  // options. Model_method2 0x400 adds 2481, and a conflicting QXZfolding removes that attribute
  // together with 2010.
  run({
      {{{"QXSaddleFolding", "True"}, {"QXSaddleFoldSetting", "pattern2"}},
       0,
       0,
       "2010=01 13 01 00 ef"},
      {{{"QXSaddleFolding", "True"},
        {"QXSaddleFoldSheetsNum", "5"},
        {"QXSaddleFoldMaxSheets", "FinA:3,FinB:10"},
        {"QXFinisher", "FinB"}},
       0,
       0,
       "2010=01 13 05 00 ee"},
      {{{"QXSaddleFolding", "True"},
        {"QXSaddleFoldSheetsNum", "15"},
        {"QXSaddleFoldMaxSheets", "FinA:3,FinB:10"},
        {"QXFinisher", "finb"}},
       0,
       0,
       "2010=01 13 0a 00 ee"},
      {{{"QXSaddleFolding", "True"},
        {"QXSaddleFoldSheetsNum", "0"},
        {"QXSaddleFoldMaxSheets", "7"}},
       0,
       0,
       "2010=01 13 01 00 ee"},
      {{{"QXSaddleFolding", "True"}, {"QXSaddleFoldSheetsNum", "4"}}, 0, 0, "2010=01 13 01 00 ee"},
      {{{"QXSaddleFolding", "True"}, {"QXSaddleFoldSetting", "pattern1"}},
       0,
       0x400,
       "2010=01 13 01 00 ee; 2481=02 01 " + k8Zeros},
      {{{"QXSaddleCfolding", "True"},
        {"QXSaddleCfoldSetting", "pattern3"},
        {"QXSaddleFoldSheetsNum", "3"},
        {"QXSaddleCfoldMaxSheets", "5"}},
       0,
       0x400,
       "2010=01 13 03 00 e6; 2481=01 01 " + k8Zeros},
      {{{"QXSaddleFolding", "True"}, {"QXSaddleFoldSetting", "pattern1"}, {"QXZfolding", "True"}},
       0,
       0x400,
       ""},
  });
}

// Creep is written in hundredths, in steps of five: 1.23 becomes 125 (7d) and 0.03 becomes 5. The
// out-of-range 12 becomes 0 instead of the limit. Trim is written in tenths as a signed 16-bit
// number: 1.5 gives 00 0f and -3.2 gives ff e0, but here 50 is held at 102 tenths, 00 66.
TEST(Finishing, NumberingCoversCreepTrimAndStacker) {
  // The 18 bytes common to 2276 and 2301, opening with the starting number 7 as four big-endian
  // bytes. What follows them depends on model_method, so each case appends its own ending.
  const std::string numbering = "00 00 00 07 01 00 00 00 00 00 00 00 00 00 00 00 00 0e";
  // Several cases exist for their gate: front and back sheets need model_method 0x80, and the
  // stack count in 2382 needs model_method2 0x1. Without these bits the same kind of request is
  // dropped silently.
  run({
      {{{"QXOutputFace", "FaceDown"}}, 0, 0, "2123=02"},
      {{{"QXOutputFace", "Sideways"}}, 0, 0, ""},
      {{{"QXCopySetNumbering", "True"}, {"QXStartingNumber", "7"}},
       0,
       0,
       "2276=02 01 03 " + numbering + " 00 00 00"},
      {{{"QXCopySetNumbering", "False"}},
       0,
       0,
       "2276=01 01 01 00 00 00 01 01 00 00 00 00 00 00 00 00 00 00 00 00 0e 00 00 00"},
      {{{"QXCopySetNumbering", "True"}, {"QXStartingNumber", "7"}},
       0x8,
       0,
       "2301=02 01 03 " + numbering + " 01 00 00 00"},
      {{{"QXCopySetNumbering", "True"}, {"QXStartingNumber", "7"}},
       0x28,
       0,
       "2301=02 01 03 " + numbering + " 14 00 00 00"},
      {{{"QXSetFrontSheet", "True"},
        {"QXFrontPrintOn", "BothSides"},
        {"QXFrontPaperSrc", "Cas1"},
        {"QXTblTrayAlias", "2"},
        {"QXSetBackSheet", "False"}},
       0x80,
       0,
       "2173=02 04 65 " + kSheetTail + "; 2174=01 01 0c " + kSheetTail},
      {{{"QXSetBackSheet", "True"},
        {"QXBackPrintOn", "OnlyFrontSide"},
        {"QXBackPaperSrc", "Nowhere"}},
       0x80,
       0,
       "2174=03 03 00 " + kSheetTail},
      {{{"QXSetFrontSheet", "True"}}, 0, 0, ""},
      {{}, 0x100000, 0, "2213=fe fe ff fe 00 00 00 00 00 00 00 00 03"},
      {{{"QXCreep", "True"}, {"QXDisplacementCorrection", "Manual"}, {"QXGutterShiftNum", "1.23"}},
       0,
       0,
       "2337=03 00 00 00 7d 02"},
      {{{"QXCreep", "True"}, {"QXDisplacementCorrection", "Manual"}, {"QXGutterShiftNum", "0.03"}},
       0,
       0,
       "2337=03 00 00 00 05 02"},
      {{{"QXCreep", "True"}, {"QXDisplacementCorrection", "Manual"}, {"QXGutterShiftNum", "12"}},
       0,
       0,
       "2337=03 00 00 00 00 02"},
      {{{"QXCreep", "True"}, {"QXDisplacementCorrection", "Auto"}}, 0, 0, "2337=02 00 00 00 00 02"},
      {{{"QXCreep", "True"}}, 0, 0, "2337=04 00 00 00 00 02"},
      {{{"QXCreep", "False"}}, 0, 0, "2337=01 00 00 00 00 00"},
      {{{"QXTrimming", "True"}, {"QXAdjustTrim", "Manual"}, {"QXAdjustTrimNum", "1.5"}},
       0,
       0,
       "2010=01 03 ff ff ff; 2247=00 0f 03"},
      {{{"QXTrimming", "True"}, {"QXAdjustTrim", "Manual"}, {"QXAdjustTrimNum", "-3.2"}},
       0,
       0,
       "2010=01 03 ff ff ff; 2247=ff e0 03"},
      {{{"QXTrimming", "True"}, {"QXAdjustTrim", "Manual"}, {"QXAdjustTrimNum", "50"}},
       0,
       0,
       "2010=01 03 ff ff ff; 2247=00 66 03"},
      {{{"QXTrimming", "True"}, {"QXAdjustTrim", "Manual"}, {"QXAdjustTrimNum", "5"}},
       0x2000,
       0,
       "2010=01 03 ff ff ff; 2325=7f ff 7f ff 00 32 03"},
      {{{"QXTrimming", "False"}, {"QXAdjustTrim", "Manual"}}, 0, 0, "2010=01 03 ff 00 00"},
      {{{"QXTrustPrint", "True"}}, 0, 0, "2311=02 07 09 03"},
      {{{"OutputBin", "StackerAStack"},
        {"QXSpecifyNumOfCopiesStack", "True"},
        {"QXStackCopiesNum", "4"},
        {"QXTimingOfAutoEjectStacker", "After"}},
       0,
       0x1,
       "2382=00 02 00 00 00 04; 2431=03"},
      {{{"OutputBin", "Bin1"},
        {"QXSpecifyNumOfCopiesStack", "True"},
        {"QXTimingOfAutoEjectStacker", "After"}},
       0,
       0x1,
       "2009=12 01 00 00 00; 2382=00 01 00 00 00 00; 2431=01"},
      {{{"OutputBin", "StackerAStack"}, {"QXSpecifyNumOfCopiesStack", "True"}}, 0, 0, ""},
  });
}

// Creep and trim values scaled from numbers no device would send stay
// defined: NaN counts as 0 and huge values saturate before the 32-bit scale.
TEST(Finishing, CreepAndTrimFromUnreasonableNumbers) {
  // The maximum options are raised to 1e30 so that 1e20 gets past the range checks and reaches the
  // conversion. It saturates at 2147483520, hex 7fffff80, the largest single-precision value below
  // 2^31. Creep keeps all four bytes, while trim keeps the low two, ff 80.
  run({
      {{{"QXCreep", "True"}, {"QXDisplacementCorrection", "Manual"}, {"QXGutterShiftNum", "nan"}},
       0,
       0,
       "2337=03 00 00 00 00 02"},
      {{{"QXCreep", "True"},
        {"QXDisplacementCorrection", "Manual"},
        {"QXMAXGutterShiftNum", "1e30"},
        {"QXGutterShiftNum", "1e20"}},
       0,
       0,
       "2337=03 7f ff ff 80 02"},
      {{{"QXTrimming", "True"},
        {"QXAdjustTrim", "Manual"},
        {"QXUITrimValMax", "1e30"},
        {"QXAdjustTrimNum", "1e20"}},
       0,
       0,
       "2010=01 03 ff ff ff; 2247=ff 80 03"},
      {{{"QXTrimming", "True"}, {"QXAdjustTrim", "Manual"}, {"QXAdjustTrimNum", "nan"}},
       0,
       0,
       "2010=01 03 ff ff ff; 2247=00 00 03"},
  });
}

TEST(Finishing, CopiesAndModuleCollation) {
  // Hides the Case above within this test, because copies and replay_count are not attributes and
  // describe() cannot show them.
  struct Case {
    // Null means the option is absent, which is a different case from an option with the text "0".
    const char *copies;
    int collate_fd;
    int expected_copies;
    int expected_replay;
  };
  // Copies are held between 1 and 2000, and an absent option counts as 1. With descriptor 7 a
  // request for 3 is split into one copy in the section and two replays.
  const Case cases[] = {
      {"5", -1, 5, 0}, {"0", -1, 1, 0}, {"3000", -1, 2000, 0}, {nullptr, -1, 1, 0}, {"3", 7, 1, 2}};
  for (const Case &c : cases) {
    test::Options opts =
        c.copies ? test::make_options({{"QXCopies", c.copies}}) : test::make_options({});
    job_params p{};
    p.collate_fd = c.collate_fd;
    DocumentSection s;
    // Also writes to p, so p has to be a fresh variable for each case and is read again below.
    finishing_evaluate(opts.get(), p, &s);
    EXPECT_EQ(s.copies, c.expected_copies) << (c.copies ? c.copies : "absent");
    EXPECT_EQ(p.replay_count, c.expected_replay);
  }
}

}  // namespace
}  // namespace telv::module
