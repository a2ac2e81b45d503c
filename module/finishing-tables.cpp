// Lookup tables of the finishing settings.
#include "module/finishing-tables.h"

namespace telv::module::finishing {

namespace {

// Output bins. Tables 0 and 1 serve QXTblOutputBin 0 and 1; the others are
// reached through the finisher tables and name the trays of the device's
// finishing accessories.
constexpr BinRow kBins0[] = {{"Auto", 0x17, 0}, {"Tray", 0x12, 0x64}, {"SubTray", 0x12, 0x65},
                             {"Bin1", 0x12, 1}, {"Bin2", 0x12, 2},    {"Bin3", 0x12, 3},
                             {"Bin4", 0x12, 4}, {"Bin5", 0x12, 5},    {"Bin6", 0x12, 6},
                             {"Bin7", 0x12, 7}};
// The numbered bins share the code 0x12 and differ only in the last number, 1 to 4. This is kBins0
// without Tray, SubTray and Bin5 to Bin7.
constexpr BinRow kBins1[] = {
    {"Auto", 0x17, 0}, {"Bin1", 0x12, 1}, {"Bin2", 0x12, 2}, {"Bin3", 0x12, 3}, {"Bin4", 0x12, 4}};
// From here on a tray is told by its first code and the last number stays 0. The names have
// meaning only within one table: TrayB is 0x76 here, while in kBins3 that code belongs to TrayA.
constexpr BinRow kBins2[] = {{"Auto", 0x17, 0}, {"TrayA", 0x65, 0}, {"TrayB", 0x76, 0}};
constexpr BinRow kBins3[] = {
    {"Auto", 0x17, 0}, {"TrayA", 0x76, 0}, {"TrayB", 0x77, 0}, {"TrayC", 0x78, 0}};
// Same codes as kBins2 under other tray names.
constexpr BinRow kBins4[] = {{"Auto", 0x17, 0}, {"TrayUpper", 0x65, 0}, {"TrayLower", 0x76, 0}};
// Same codes as kBins3, with TrayUpper, TrayMiddle and TrayLower in place of TrayA, TrayB and
// TrayC.
constexpr BinRow kBins5[] = {
    {"Auto", 0x17, 0}, {"TrayUpper", 0x76, 0}, {"TrayMiddle", 0x77, 0}, {"TrayLower", 0x78, 0}};
constexpr BinRow kBins6[] = {{"Auto", 0x17, 0},
                             {"TrayUpperLeft", 0x79, 0},
                             {"TrayLowerLeft", 0xA0, 0},
                             {"TrayRight", 0x65, 0}};
constexpr BinRow kBins7[] = {
    {"Auto", 0x17, 0}, {"TrayInternal", 0xA5, 0}, {"TrayA", 0x76, 0}, {"TrayB", 0x77, 0}};
constexpr BinRow kBins8[] = {{"Auto", 0x17, 0},
                             {"TrayUpperInternal", 0xA5, 0},
                             {"TrayLowerInternal", 0xB1, 0},
                             {"TrayA", 0x76, 0}};
// Both stacker Auto rows carry 0x19, so that code does not tell stacker A from stacker B; the
// Stack and OutTray rows have a code for each stacker.
constexpr BinRow kBins9[] = {{"Auto", 0x17, 0},
                             {"TrayA", 0x76, 0},
                             {"TrayB", 0x77, 0},
                             {"StackerAStack", 0xA3, 0},
                             {"StackerBStack", 0xA4, 0},
                             {"StackerAOutTray", 0xA6, 0},
                             {"StackerBOutTray", 0xA7, 0},
                             {"StackerAAuto", 0x19, 0},
                             {"StackerBAuto", 0x19, 0}};
constexpr BinRow kBins10[] = {
    {"Auto", 0x17, 0}, {"TrayA", 0xA1, 0}, {"TrayB", 0xA0, 0}, {"TrayC", 0x65, 0}};
// Joins the stacker A rows of kBins9 with the 0xA1 and 0xA0 trays that kBins10 calls TrayA and
// TrayB.
constexpr BinRow kBins11[] = {
    {"Auto", 0x17, 0},          {"TrayUpper", 0xA1, 0},       {"TrayLower", 0xA0, 0},
    {"StackerAStack", 0xA3, 0}, {"StackerAOutTray", 0xA6, 0}, {"StackerAAuto", 0x19, 0}};

// Finisher codes (values of QXFinisher) → bin table.
constexpr FinisherRow kFinishers2[] = {{"None", 2}, {"FinisherS1", 3}};
// The number is a position in kBinTables. Every finisher table has a "None" row, so a device
// without a finisher gets a bin table too: here kBins4, against kBins5 with FinisherS2.
constexpr FinisherRow kFinishers3[] = {{"None", 4}, {"FinisherS2", 5}};
constexpr FinisherRow kFinishers4[] = {{"None", 2}, {"FinisherB1", 6}, {"FinisherB2", 6}};
// InnerFinisher1 keeps the bins of "None", whereas FinisherS3 switches to kBins3, which has TrayC
// but no TrayInternal.
constexpr FinisherRow kFinishers5[] = {{"None", 7}, {"InnerFinisher1", 7}, {"FinisherS3", 3}};
constexpr FinisherRow kFinishers6[] = {{"None", 8}, {"InnerFinisher2", 8}};
// StackerUnitA leads to kBins9 here but to kBins11 in kFinishers10, so a finisher name must be
// looked up in the device's own table.
constexpr FinisherRow kFinishers7[] = {{"None", 2}, {"FinisherS4", 3}, {"StackerUnitA", 9}};
constexpr FinisherRow kFinishers8[] = {{"None", 4}, {"FinisherB3", 5}};
constexpr FinisherRow kFinishers9[] = {{"None", 10}, {"FinisherS5", 10}};
// The single stacker gets kBins11, which lists stacker A only; the pair gets kBins9 with the rows
// of both.
constexpr FinisherRow kFinishers10[] = {{"None", 2}, {"StackerUnitA", 11}, {"StackerUnitAB", 9}};
constexpr FinisherRow kFinishers11[] = {{"None", 4}, {"FinisherB4", 6}};
constexpr FinisherRow kFinishers12[] = {{"None", 2}, {"FinisherS6", 3}, {"FinisherB5", 6}};

// The four partition tables agree on rotation, code 3, and differ in the offset code; the flag is
// true only beside offset code 5.
constexpr PartitionRow kPartition0[] = {{"offset", 2, false}, {"rotation", 3, false}};
constexpr PartitionRow kPartition1[] = {{"offset", 1, false}, {"rotation", 3, false}};
constexpr PartitionRow kPartition2[] = {{"offset", 5, true}, {"rotation", 3, false}};
// The only partition table with a row for "None", which has a code of its own, 4.
constexpr PartitionRow kPartition3[] = {
    {"None", 4, false}, {"offset", 2, false}, {"rotation", 3, false}};

constexpr CodeRow kTrayAlias0[] = {
    {"Manual", 0x07}, {"Cas1", 0x8D},     {"Cas2", 0x8E},           {"Cas3", 0x65},
    {"Cas4", 0x66},   {"SideDeck", 0xA1}, {"InsertionUnit1", 0xB5}, {"InsertionUnit2", 0xB6}};
// Several names may share one code: Cas5, SideDeck, SideDeck_Cas4, Deck3_Cas4 and VarnDeck all
// give 0xA1. A code therefore cannot be turned back into a single name.
constexpr CodeRow kTrayAlias1[] = {
    {"Manual", 0x07},         {"Cas1", 0x8D},          {"Cas2", 0x8E},
    {"Cas3", 0x65},           {"Cas4", 0x66},          {"Cas5", 0xA1},
    {"Cas6", 0xA2},           {"Cas7", 0xA3},          {"SideDeck", 0xA1},
    {"SideDeck_Cas4", 0xA1},  {"Deck3_Cas4", 0xA1},    {"Deck3_Cas5", 0xA2},
    {"Deck3_Cas6", 0xA3},     {"VarnDeck", 0xA1},      {"InsertionUnit", 0xC2},
    {"InsertionUnit1", 0xC4}, {"InsertionUnit2", 0xC5}};
// The same cassette name differs between tables: Cas1 is 0x65 here and 0x8D in kTrayAlias0, where
// 0x65 is Cas3.
constexpr CodeRow kTrayAlias2[] = {{"Manual", 0x07}, {"Cas1", 0x65}, {"Cas2", 0x66},
                                   {"Cas3", 0x79},   {"Cas4", 0x7A}, {"SideDeck", 0xA1}};
// Has no Manual row, unlike the other alias tables. Cas5 and SideDeck share 0xA4.
constexpr CodeRow kTrayAlias3[] = {
    {"Cas1", 0x8D},           {"Cas2", 0xA1},          {"Cas3", 0xA2}, {"Cas4", 0xA3},
    {"Cas5", 0xA4},           {"SideDeck", 0xA4},      {"Cas6", 0xA5}, {"Cas7", 0xA6},
    {"InsertionUnit1", 0xC4}, {"InsertionUnit2", 0xC5}};
// The 0xA1 run starts at Cas4 here, not at Cas5 as in kTrayAlias1, so Cas5 is 0xA2 and Cas6 is
// 0xA3.
constexpr CodeRow kTrayAlias4[] = {
    {"Manual", 0x07},        {"Cas1", 0x65},           {"Cas2", 0x66},
    {"Cas3", 0x67},          {"Cas4", 0xA1},           {"VarnDeck", 0xA1},
    {"Cas5", 0xA2},          {"Cas6", 0xA3},           {"Deck3_Cas4", 0xA1},
    {"Deck3_Cas5", 0xA2},    {"Deck3_Cas6", 0xA3},     {"VarnDeckLite", 0xA4},
    {"InsertionUnit", 0xC2}, {"InsertionUnit1", 0xC4}, {"InsertionUnit2", 0xC5}};
// kTrayAlias2 with one more name, SideDeck_Cas4, for the side deck's code 0xA1.
constexpr CodeRow kTrayAlias5[] = {{"Manual", 0x07},       {"Cas1", 0x65}, {"Cas2", 0x66},
                                   {"Cas3", 0x79},         {"Cas4", 0x7A}, {"SideDeck", 0xA1},
                                   {"SideDeck_Cas4", 0xA1}};

}  // namespace

// Position n must hold kBins n, because the finisher rows refer to tables by that number; a new
// table goes at the end. The spans only view the static arrays above. If the declared size exceeds
// the entries listed, the rest become empty spans.
const std::span<const BinRow> kBinTables[12] = {kBins0, kBins1, kBins2, kBins3, kBins4,  kBins5,
                                                kBins6, kBins7, kBins8, kBins9, kBins10, kBins11};
// Starts with table 2, so kFinishers n sits at position n - 2. For example, position 5 is
// kFinishers7, where FinisherS4 gives 3, and kBins3 then gives 0x77 for TrayB.
const std::span<const FinisherRow> kFinisherTables[11] = {
    kFinishers2, kFinishers3, kFinishers4,  kFinishers5,  kFinishers6, kFinishers7,
    kFinishers8, kFinishers9, kFinishers10, kFinishers11, kFinishers12};

// "None" has bytes of its own, with 1 in front rather than 0.
const BytesRow kBooklet[3] = {{"Left", {2, 0}}, {"Right", {3, 0}}, {"None", {1, 0}}};

// Only the first two of the twenty bytes differ: 0x09, 0x01 when on and 0x01, 0x00 when off. A
// change to the common tail has to be made in both rows.
const InserterRow kInserter[2] = {
    {"True", {0x09, 0x01, 0x01, 0x00, 0xB5, 0x00, 0x00, 0xFF, 0xFE, 0xFF,
              0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}},
    {"False", {0x01, 0x00, 0x01, 0x00, 0xB5, 0x00, 0x00, 0xFF, 0xFE, 0xFF,
               0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}},
};
// The numbers 9 and 1 equal the first bytes of the matching kInserter rows, so the two tables
// should change together.
const InserterListRow kInserterList[2] = {{"True", 9, true}, {"False", 1, false}};

// Repeats the offset row of kPartition2, but has no row for rotation.
const PartitionRow kPlainOffset[1] = {{"offset", 5, true}};
const std::span<const PartitionRow> kPartitionTables[4] = {kPartition0, kPartition1, kPartition2,
                                                           kPartition3};

// The second number is 0x66 for a corner, 0x67 for an edge and 0xFF for off. The third gives the
// place: 0xCA to 0xCD for the corners, 0xD3 to 0xD6 for the edges.
const EntryRow kStaple[9] = {
    {"False", {0x0C, 0xFF, 0}},          {"TopLeft", {0x0C, 0x66, 0xCA}},
    {"BottomLeft", {0x0C, 0x66, 0xCB}},  {"TopRight", {0x0C, 0x66, 0xCC}},
    {"BottomRight", {0x0C, 0x66, 0xCD}}, {"Left", {0x0C, 0x67, 0xD3}},
    {"Right", {0x0C, 0x67, 0xD4}},       {"Top", {0x0C, 0x67, 0xD5}},
    {"Bottom", {0x0C, 0x67, 0xD6}},
};
// Uses the corner codes of kStaple after a different first number. It has no edge rows, and off is
// spelled "None" here, not "False".
const EntryRow kEcoStaple[5] = {
    {"None", {0x15, 0xFF, 0}},           {"TopLeft", {0x15, 0x66, 0xCA}},
    {"BottomLeft", {0x15, 0x66, 0xCB}},  {"TopRight", {0x15, 0x66, 0xCC}},
    {"BottomRight", {0x15, 0x66, 0xCD}},
};
// On and off differ only in the last number, and 0xFFFF needs all 16 bits of it.
const EntryRow kSaddleStitch[2] = {{"False", {0x0E, 0xFF, 0}}, {"True", {0x0E, 0xFF, 0xFFFF}}};
// The edge codes 0xD3 to 0xD6 are those of the edge rows in kStaple.
const EntryRow kPunch[5] = {{"False", {0x05, 0xFF, 0}},
                            {"Left", {0x05, 0xFF, 0xD3}},
                            {"Right", {0x05, 0xFF, 0xD4}},
                            {"Top", {0x05, 0xFF, 0xD5}},
                            {"Bottom", {0x05, 0xFF, 0xD6}}};
// Each edge has its own code, but not in row order: Top is 0xF0, Bottom 0xF1, Right 0xF2 and Left
// 0xF3.
const EntryRow kDualPunch1[5] = {{"False", {0x05, 0xFF, 0}},
                                 {"Left", {0x05, 0xFF, 0xF3}},
                                 {"Right", {0x05, 0xFF, 0xF2}},
                                 {"Top", {0x05, 0xFF, 0xF0}},
                                 {"Bottom", {0x05, 0xFF, 0xF1}}};
// Opposite edges share a code, 0xF7 for Left and Right and 0xF6 for Top and Bottom, so the exact
// edge cannot be read back from it.
const EntryRow kDualPunch2[5] = {{"False", {0x05, 0xFF, 0}},
                                 {"Left", {0x05, 0xFF, 0xF7}},
                                 {"Right", {0x05, 0xFF, 0xF7}},
                                 {"Top", {0x05, 0xFF, 0xF6}},
                                 {"Bottom", {0x05, 0xFF, 0xF6}}};
const EntryRow kZFold[2] = {{"False", {0x0A, 0xFF, 0}}, {"True", {0x0A, 0xFF, 0xD7}}};
const EntryRow kVFold[2] = {{"False", {0x13, 0xFF, 0}}, {"True", {0x13, 0xFF, 0xFFFF}}};
const EntryRow kTrimming[2] = {{"False", {0x03, 0xFF, 0}}, {"True", {0x03, 0xFF, 0xFFFF}}};
// All three rows hold the same entry; what tells the locations apart is kPerforationPosition.
// There is no row for off.
const EntryRow kPerforation[3] = {{"Location1", {0x18, 0xFF, 0xFFFF}},
                                  {"Location1Any", {0x18, 0xFF, 0xFFFF}},
                                  {"Location2", {0x18, 0xFF, 0xFFFF}}};
// As with perforation, the entry is the same for every location and kCreasePosition holds the
// difference.
const EntryRow kCrease[3] = {{"Location1", {0x16, 0xFF, 0xFFFF}},
                             {"Location2", {0x16, 0xFF, 0xFFFF}},
                             {"LocationBook", {0x16, 0xFF, 0xFFFF}}};

// The null-pattern rows come after the named ones, and the "True" one repeats pattern1, 0xE3. The
// codes do not rise with the pattern number: pattern3 is 0xE6 and pattern4 is 0xE5.
const FoldRow kCFold[6] = {
    {"True", "pattern1", {0x0A, 0xFF, 0xE3}}, {"True", "pattern2", {0x0A, 0xFF, 0xE4}},
    {"True", "pattern3", {0x0A, 0xFF, 0xE6}}, {"True", "pattern4", {0x0A, 0xFF, 0xE5}},
    {"True", nullptr, {0x0A, 0xFF, 0xE3}},    {"False", nullptr, {0x0A, 0xFF, 0}},
};
const FoldRow kHalfFold[4] = {
    {"True", "pattern1", {0x0A, 0xFF, 0xEE}},
    {"True", "pattern2", {0x0A, 0xFF, 0xEF}},
    {"True", nullptr, {0x0A, 0xFF, 0xEE}},
    {"False", nullptr, {0x0A, 0xFF, 0}},
};
const FoldRow kAccordionZFold[4] = {
    {"True", "pattern1", {0x0A, 0xFF, 0xE7}},
    {"True", "pattern2", {0x0A, 0xFF, 0xE8}},
    {"True", nullptr, {0x0A, 0xFF, 0xE7}},
    {"False", nullptr, {0x0A, 0xFF, 0}},
};
const FoldRow kDoubleParallelFold[6] = {
    {"True", "pattern1", {0x0A, 0xFF, 0xEA}}, {"True", "pattern2", {0x0A, 0xFF, 0xEB}},
    {"True", "pattern3", {0x0A, 0xFF, 0xEC}}, {"True", "pattern4", {0x0A, 0xFF, 0xED}},
    {"True", nullptr, {0x0A, 0xFF, 0xE7}},    {"False", nullptr, {0x0A, 0xFF, 0}},
};
// The fold codes 0xEE and 0xEF are those of kHalfFold, but the first number depends on the state:
// 0x13 when on, 0x0E when off. The off row equals the "False" row of kSaddleStitch.
const FoldRow kSaddleFold[4] = {
    {"True", "pattern1", {0x13, 0x01, 0xEE}},
    {"True", "pattern2", {0x13, 0x01, 0xEF}},
    {"True", nullptr, {0x13, 0x01, 0xEE}},
    {"False", nullptr, {0x0E, 0xFF, 0}},
};
// Pairs the fold codes of kCFold with the leading numbers of kSaddleFold, including its change to
// 0x0E for off.
const FoldRow kSaddleCFold[6] = {
    {"True", "pattern1", {0x13, 0x01, 0xE3}}, {"True", "pattern2", {0x13, 0x01, 0xE4}},
    {"True", "pattern3", {0x13, 0x01, 0xE6}}, {"True", "pattern4", {0x13, 0x01, 0xE5}},
    {"True", nullptr, {0x13, 0x01, 0xE3}},    {"False", nullptr, {0x0E, 0xFF, 0}},
};
// Lists named patterns only: neither "False" nor a null pattern has a row, although kSaddleFold
// has both.
const DetailRow kSaddleFoldDetail[2] = {{"True", "pattern1", 2, 1}, {"True", "pattern2", 1, 1}};
// Patterns 1 and 2 give 2, patterns 3 and 4 give 1; the last number is 1 throughout.
const DetailRow kSaddleCFoldDetail[4] = {{"True", "pattern1", 2, 1},
                                         {"True", "pattern2", 2, 1},
                                         {"True", "pattern3", 1, 1},
                                         {"True", "pattern4", 1, 1}};

// Different units may share a code, for example 0x05 for PunchUnitBT2 and PunchUnitBV1. The plain
// "On" gives 0x18, like PunchUnitBU2 and DualPunchUnit2.
const MultiPunchRow kMultiPunch[11] = {
    {"PunchUnitBT1", 0x03},   {"PunchUnitBT2", 0x05}, {"PunchUnitBT3", 0x06},
    {"PunchUnitBU1", 0x13},   {"PunchUnitBU2", 0x18}, {"PunchUnitBV1", 0x05},
    {"PunchUnitBV2", 0x06},   {"PunchUnitBW1", 0x03}, {"DualPunchUnit1", 0x13},
    {"DualPunchUnit2", 0x18}, {"On", 0x18},
};
// These names must stay spelled as in kMultiPunch. They are pointers to text, so compare the
// characters, not the addresses.
const char *const kDualPunchUnit1 = "DualPunchUnit1";
const char *const kDualPunchUnit2 = "DualPunchUnit2";
const char *const kHoleCode3Unit = "PunchUnitBU2";

// The last byte is the location: 1, 2, or 3 for Location1Any.
const BytesRow kPerforationPosition[3] = {
    {"Location1", {2, 0, 1}}, {"Location2", {2, 0, 2}}, {"Location1Any", {2, 0, 3}}};
const BytesRow kCreasePosition[3] = {
    {"Location1", {2, 0, 0xD8}}, {"Location2", {2, 0, 0xD9}}, {"LocationBook", {2, 0, 0xF5}}};

const CodeRow kOutputFace[3] = {{"None", 3}, {"FaceUp", 1}, {"FaceDown", 2}};
// Code 2 stands for the table's own side: OnlyFrontSide here, OnlyBackSide in kBackPrintOn. Codes
// 2 and 3 are thus swapped between the two tables, while 1 and 4 agree.
const CodeRow kFrontPrintOn[4] = {
    {"Off", 1}, {"OnlyFrontSide", 2}, {"OnlyBackSide", 3}, {"BothSides", 4}};
const CodeRow kBackPrintOn[4] = {
    {"Off", 1}, {"OnlyFrontSide", 3}, {"OnlyBackSide", 2}, {"BothSides", 4}};
// The position is the number in the table's name, so the order must not change.
const std::span<const CodeRow> kTrayAliasTables[6] = {kTrayAlias0, kTrayAlias1, kTrayAlias2,
                                                      kTrayAlias3, kTrayAlias4, kTrayAlias5};

// Only "Manual" sets the flag. A null mode with "True" gives the same values as "Device", 4 and 2,
// and the last number is 0 only for "False".
const CreepRow kCreep[5] = {
    {"True", "Auto", 2, false, 2},  {"True", "Device", 4, false, 2}, {"True", "Manual", 3, true, 2},
    {"True", nullptr, 4, false, 2}, {"False", nullptr, 1, false, 0},
};

// Only the first byte changes, 0x02 for on and 0x01 for off.
const BytesRow kTrustPrint[2] = {{"True", {0x02, 0x07, 0x09, 0x03}},
                                 {"False", {0x01, 0x07, 0x09, 0x03}}};
const CodeRow kEjectTiming[4] = {{"NotEject", 5}, {"Before", 2}, {"After", 3}, {"BeforeAfter", 4}};

}  // namespace telv::module::finishing
