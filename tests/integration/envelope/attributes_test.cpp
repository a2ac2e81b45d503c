// Job options through gs, the driver and the job module into the job,
// document and page sections and the device settings of the envelope. The
// expected attribute ids and value bytes are the printer's option tables,
// written out here by hand, not taken from the module's own tables.
#include <gtest/gtest.h>

#include <sstream>

#include "envelope_job.h"

namespace {

using namespace envelope_test;

// One attribute the envelope must carry (hex) or must not carry (nullptr).
struct Expect {
  // Together with the id this selects the values to compare. The same id can occur in two sections
  // with different values: staple_top_left expects 2007 as 0001 in the page and 0002 in the
  // document.
  const char *section;  // job, joblist, doc, page
  int id;
  // Lower-case hex of the whole value, high byte first. Lengths are in tenths of a millimetre: a
  // bind shift of 5 is 00000032 (50). For BindEdge=Bottom, 45 is capped by QXMaxGutter=30 to 300
  // and negated, giving fffffed4. With US units, 0.5 inch is 12.7 mm and is expected as 00000082,
  // that is 130.
  const char *hex;
};

// One job and what its envelope must show. Rows are aggregates, so those that stop after `expect`
// take the defaults below: no device settings, and the simple form with an ordinary JOB_START.
struct AttrCase {
  // Becomes part of the gtest name, so it has to be unique in the table and may hold only letters,
  // digits and underscores.
  const char *name;
  // Follows kBase in the string, so a repeated key overrides the base: "QXColorMode=mono" replaces
  // color.
  const char *options;  // appended to the base job attributes
  // Only the attributes listed are compared; others in the envelope go unnoticed. To prove that an
  // option has no effect, a row has to name the id with nullptr.
  std::vector<Expect> expect;
  // The "setting" lines of telvdump --attrs, in order (none when empty).
  std::vector<std::string> settings = {};
  // A row that sets this must also give `settings`, if only as {}. QXMailBox=5 yields
  // box=0x80000005, the top bit plus the number, while hold without a box and the number 150 both
  // yield exec=3 box=0x80000000.
  const char *job_start = "exec=1 box=0x00000000";  // nullptr: list form, no JOB_START
};

// The closing ";" is needed because the options of a case are appended directly.
const char kBase[] = "PageSize=A4;Resolution=150;QXColorMode=color;";

std::string H(const char *text) {
  return Hex(text);
}

// kCases stores c_str() pointers into this and the following strings. They have to stay above the
// table, as objects of one source file are initialised in order of definition, and they must not
// be modified later. The 09 is the length of "CASSETTE1".
const std::string kCassette1 = "020009" + H("CASSETTE1");
const std::string kHdtv18 =
    "0101010400000000"
    "1d" +
    H("Morvek HDTV gamma 1.8 Monitor");
// Same layout as kHdtv18: eight fixed bytes, a one-byte length and the name. There 1d stands for
// the 29 characters of the monitor name, here 04 for "None".
const std::string kNone = "010101040000000004" + H("None");
// Two bytes of character-set code, 0003, then a one-byte length and the text.
const std::string kReport = "000306" + H("Report");
const std::string kAlice = "000305" + H("alice");
// Unlike the names, the note is followed by two zero bytes.
const std::string kNote = "000307" + H("Hello") + "0000";
// The code changes from 0003 to 03f2 for a job with QXModelMethod=134217728; length and text stay
// the same because the name is ASCII.
const std::string kReportUtf8 = "03f206" + H("Report");
// The length is 7 with the ";" included. QXDocNameLen=7 in the job is what stops the separator
// from ending the value after "Rep".
const std::string kCountedName = "000307" + H("Rep;ort");
// Here the length takes two bytes, 000a for ten characters, where the document and user names use
// one.
const std::string kSaturation = "03f2000a" + H("Saturation");

// Several values start with a count. Finishing (2010) has four bytes per entry: staple_and_punch
// is 02, then 0c6700d4 for the staple and 05ff00d3 for the punch. When nothing remains, as with
// two folds that cancel, the attribute is absent instead of having a count of 0. Halftone (2198)
// has pairs: 06 and six pairs normally, 03 and three pairs with QXTblHalftone=1. Pairs of rows
// that differ in one capability word, such as front_cover and cover_without_capability, show that
// the option alone is not enough.
const AttrCase kCases[] = {
    // Document section: copies, collation and finishing.
    {"staple_top_left",
     "QXCopies=2;Collate=Staple;StapleLocation=TopLeft",
     {{"page", 2007, "0001"},
      {"doc", 2007, "0002"},
      {"doc", 2008, "0b"},
      {"doc", 2010, "010c6600ca"}}},
    {"staple_and_punch",
     "Collate=StapleCollate;StapleLocation=Right;QXPunch=Left",
     {{"doc", 2010, "020c6700d405ff00d3"}, {"doc", 2008, "0b"}}},
    {"punch_removed_by_multi_punch_off", "QXPunch=Left;QXMultiPunch=Off", {{"doc", 2010, nullptr}}},
    {"z_fold", "QXZfolding=True", {{"doc", 2010, "010aff00d7"}}},
    {"two_folds_cancel", "QXZfolding=True;QXCfolding=True", {{"doc", 2010, nullptr}}},
    {"perforation",
     "QXPerforation=Location1",
     {{"doc", 2010, "0118ffffff"}, {"doc", 2480, "020001"}}},
    {"output_bin", "OutputBin=Bin3", {{"doc", 2009, "1203000000"}}},
    {"booklet_doubles_number_up",
     "Booklet=Left;number-up=2",
     {{"doc", 2176, "0200"}, {"page", 2229, "04"}}},
    {"number_up", "number-up=2", {{"page", 2229, "03"}, {"doc", 2176, nullptr}}},
    {"partition_by_device", "QXOutputPartition=rotation;QXModelMethod2=16", {{"doc", 2122, "03"}}},
    {"partition_offset_count",
     "QXOutputPartition=offset;QXOffsetNum=3",
     {{"doc", 2122, "05"}, {"doc", 2328, "0003"}}},
    {"face_and_trust_print",
     "QXOutputFace=FaceDown;QXTrustPrint=True",
     {{"doc", 2123, "02"}, {"doc", 2311, "02070903"}}},
    {"creep_manual",
     "QXCreep=True;QXDisplacementCorrection=Manual;QXGutterShiftNum=1.23",
     {{"doc", 2337, "030000007d02"}}},
    {"front_cover",
     "QXModelMethod=128;QXSetFrontSheet=True;QXFrontPrintOn=BothSides;QXFrontPaperSrc=Cas1",
     {{"doc", 2173, "02048d0000fffefffe000000000000000003"}, {"doc", 2174, nullptr}}},
    {"cover_without_capability",
     "QXSetFrontSheet=True;QXFrontPrintOn=BothSides",
     {{"doc", 2173, nullptr}}},
    {"copy_set_numbering",
     "QXCopySetNumbering=True;QXStartingNumber=7",
     {{"doc", 2276, "02010300000007010000000000000000000000000e000000"}}},

    // Page section: colour, paper handling and print quality.
    {"mono", "QXColorMode=mono", {{"page", 2104, "02"}}},
    {"auto_color", "QXColorMode=auto", {{"page", 2104, "03"}}},
    {"two_colors",
     "QXModelMethod=65536;QXNumberOfColors=TwoColors;QXColorToUseWithBlack=Red",
     {{"page", 2104, "05"}, {"page", 308, "010201"}}},
    {"duplex", "Duplex=DuplexNoTumble", {{"page", 2015, "02"}}},
    {"duplex_table_1", "Duplex=DuplexNoTumble;QXTblDuplex=1", {{"page", 2015, "04"}}},
    {"bind_left",
     "BindEdge=Left;QXBindEdgeShift=5",
     {{"page", 2016, "04"}, {"page", 2192, "03"}, {"page", 2017, "00000032"}}},
    {"bind_bottom_capped_and_negated",
     "BindEdge=Bottom;QXBindEdgeShift=45;QXMaxGutter=30",
     {{"page", 2016, "03"}, {"page", 2192, "03"}, {"page", 2017, "fffffed4"}}},
    {"output_adjustment", "QXOutputAdjustment=False", {{"page", 58, "0802580190"}}},
    {"media_type", "MediaType=HEAVY2", {{"page", 2029, "09fe0002000000000000000003"}}},
    {"media_type_override",
     "MediaType=HEAVY2;QXTblMediaType=1",
     {{"page", 2029, "2afe0002000000000000000003"}}},
    {"media_type_not_sent",
     "MediaType=HEAVY2;QXModelMethod=1",
     {{"page", 2029, "fffe0002000000000000000003"}}},
    {"input_slot", "InputSlot=Cas1", {{"page", 2030, kCassette1.c_str()}, {"page", 2158, nullptr}}},
    {"input_slot_table_1",
     "InputSlot=Cas2;QXTblInputSlot=1",
     {{"page", 2158, "01660000"}, {"page", 2030, nullptr}}},
    {"toner_saving", "QXTonerSaving=True", {{"page", 2138, "02"}}},
    {"toner_saving_by_page_info", "QXTonerSaving=True;QXModelMethod=2", {{"page", 2138, nullptr}}},
    {"toner_density_color_device",
     "ColorDevice=True;QXTonerDensity=9",
     {{"page", 2259, "040132073208320932"}}},
    {"toner_density", "QXTonerDensity=9", {{"page", 2259, "010132"}}},
    {"halftone_pattern",
     "QXModelMethod=16384;QXHalftone=pattern1",
     {{"page", 2198, "060105020503010b050c050d01"}}},
    {"halftone_without_capability", "QXHalftone=pattern1", {{"page", 2198, nullptr}}},
    {"halftone_table_1",
     "QXModelMethod=16384;QXTblHalftone=1;QXHalftone=hiresolution",
     {{"page", 2198, "03010402040304"}}},
    {"halftone_generic_dat",
     "QXGenericDatName=x;QXHalftone=colortone",
     {{"page", 2198, "060103020303030b030c030d03"}}},
    {"pure_black",
     "QXPureBlackProcess=True;QXRGBPureBlackProcess=False",
     {{"page", 2286, "0201010202"}}},
    {"black_substitute", "QXBlackSubstitute=True", {{"page", 2255, "010401"}}},
    {"rgb_matching", "QXRGBMatchingMethod=Perceptual", {{"page", 2199, "010402"}}},
    {"rgb_matching_table_1",
     "QXTblSubstitute=1;QXMatchingMethod=Vividphoto",
     {{"page", 2199, "03010302030303"}}},
    {"rgb_profile",
     "QXRGBSourceProfile=HDTVgamma1.8",
     {{"page", 2251, kHdtv18.c_str()}, {"page", 2250, nullptr}}},
    {"monitor_profile",
     "QXMonitorProfile=Off",
     {{"page", 2251, kNone.c_str()}, {"page", 2250, "06"}}},
    {"sharpness_refinement_grade",
     "QXSharpness=2;QXImageRefinement=True;QXLineRefinement=True;QXPrintGrade=High",
     {{"page", 3040, "0606"}, {"page", 2093, "02"}, {"page", 2179, "01"}, {"page", 2042, "12"}}},
    {"compression_line_toner",
     "QXImageCompression=Speed;QXLineControl=Gradation;QXTonerVolumeAdjustment=Text",
     {{"page", 2327, "07"}, {"page", 2370, "03"}, {"page", 2371, "04"}}},
    {"hyper_sharpness", "QXHyperSharpness=High", {{"page", 2340, "010105"}}},
    {"spot_color", "QXSpotColorMatching=True", {{"page", 2254, "01"}}},
    {"spot_color_none", "QXSpotColorMatching=None", {{"page", 2254, nullptr}}},
    {"special_print_mode", "QXModelMethod=32768;QXSpecialPrintMode=Mode3", {{"page", 2417, "03"}}},
    {"print_position",
     "QXShiftStartPrintPosition=True;QXShiftStartPrintPosType=1;QXShiftFrShortEdge=1.5;"
     "QXShiftFrLongEdge=-2",
     {{"page", 2040, "0000000f"},
      {"page", 2041, "00000014"},
      {"page", 2313, "010000000000000000"}}},

    // Job section, simple form.
    {"names_and_note",
     "QXDocName=Report;QXUsrName=alice;QXJobNote=Hello",
     {{"job", 13, "04"},
      {"job", 4, kReport.c_str()},
      {"job", 6, kAlice.c_str()},
      {"job", 7, kNote.c_str()}}},
    // A counted value keeps its ";"; US units reach the page section in mm.
    {"counted_name_and_us_units",
     "QXUSType=True;BindEdge=Left;QXBindEdgeShift=0.5;QXDocNameLen=7;QXDocName=Rep;ort",
     {{"job", 4, kCountedName.c_str()}, {"page", 2016, "04"}, {"page", 2017, "00000082"}}},
    {"names_in_utf8",
     "QXModelMethod=134217728;QXDocName=Report",
     {{"job", 4, kReportUtf8.c_str()}}},
    {"hold_without_mail_box",
     "QXJobExecMode=hold",
     {{"job", 13, "04"}},
     {},
     "exec=3 box=0x80000000"},
    {"mail_box", "QXMailBox=5", {{"job", 13, "04"}}, {}, "exec=1 box=0x80000005"},
    {"store_to_large_box", "QXJobExecMode=store;QXMailBox=150", {}, {}, "exec=3 box=0x80000000"},
    {"color_matching_method",
     "QXModelMethod2=2;QXMatchingMethod=Vividphoto",
     {{"job", 11918, kSaturation.c_str()}, {"page", 2199, nullptr}}},
    {"high_black_density", "QXHighBlackDensity=On", {{"job", 2487, "010102"}}},

    // Job section, list form.
    {"list_form",
     "QXModelMethod=4;QXDocName=Report",
     {{"joblist", 240, "01"},
      {"joblist", 13, "04"},
      {"joblist", 4, kReport.c_str()},
      {"joblist", 279, kReport.c_str()},
      {"job", 13, nullptr}},
     {},
     nullptr},
    {"list_form_box_list",
     "QXModelMethod=12;QXMailBox=5",
     {{"joblist", 304, "03000100000000000500000000"}, {"joblist", 285, nullptr}},
     {},
     nullptr},
    {"list_form_box_word",
     "QXModelMethod=4;QXMailBox=5",
     {{"joblist", 285, "028000000500000000"}},
     {},
     nullptr},
    {"list_form_bw_exempt",
     "QXModelMethod=260;QXDisableJobAccountingBW=true;QXColorMode=mono;ColorDevice=true",
     {{"joblist", 2287, "01"}},
     {},
     nullptr},

    // Device settings and the page attribute of the same special mode.
    {"device_toner_saving",
     "QXExecuteMethod=1;QXTonerSaving=True",
     {{"page", 2138, "02"}},
     {"setting toner TONER-SAVING ON"}},
    {"device_special_print_mode",
     "QXExecuteMethod=6;QXSpecialPrintMode=Mode1",
     {{"page", 2259, nullptr}},
     {"setting 255 TRANSCRIPTION-MODE ON", "setting 255 PRINT-SP-LEVEL MODE1"}},
    {"special_mode2_page_attribute",
     "QXExecuteMethod=2;QXSpecialPrintMode=Mode2",
     {{"page", 2259, "010107"}}},
    {"device_postcard",
     "QXExecuteMethod=8192;QXPreventPostcardFogging=Mode1",
     {},
     {"setting 131 POSTCARD-TRANSFER-MODE MODE1"}},
    {"device_settings_in_slot_order",
     "QXExecuteMethod=1040;QXColorMode=mono;QXSpecialPrintAdjustmentC=On;"
     "QXSpecialPrintAdjustmentA=Mode2",
     {},
     {"setting 255 PRINT-SP-LEVEL MODE2", "setting 255 D-SELECT-COLOR-MODE MONO",
      "setting 255 LOW-SPEED-MODE ON"}},
    {"no_device_settings_without_execute_method",
     "QXTonerSaving=True;QXPreventPostcardFogging=Mode1",
     {{"page", 2138, "02"}}},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const AttrCase &c, std::ostream *os) {
  *os << c.name;
}

// The JOB_START line of the listing, without its offset.
std::vector<std::string> JobStarts(const std::string &file) {
  // The exit status is not looked at: a failed run simply yields no lines, which cannot equal the
  // single line a simple-form case expects.
  RunResult r = RunProgram({TELV_TEST_TELVDUMP, file});
  std::vector<std::string> found;
  std::istringstream in(r.out);
  std::string line;
  const std::string key = " job_start ";
  while (std::getline(in, line)) {
    size_t at = line.find(key);
    // Keeps the text behind the key, so the result does not depend on where the packet sits in the
    // file. Each match is collected, so a second JOB_START would make the comparison fail.
    if (at != std::string::npos) found.push_back(line.substr(at + key.size()));
  }
  return found;
}

// Holds no state of its own; each case builds its job and directory inside the test body.
class AttributeTest : public ::testing::TestWithParam<AttrCase> {};

// Prints one job through gs, then reads the resulting file back in three ways: the summary for the
// overall structure, the attribute listing for values and settings, and the packet listing for
// JOB_START.
TEST_P(AttributeTest, ReachesTheEnvelope) {
  const AttrCase &c = GetParam();
  TempDir dir;
  GsJob job;
  job.job_info = std::string(kBase) + c.options;
  std::string output = dir.File("out.prn");
  RunResult gs = RunGs(job, dir, output);
  // Nothing below makes sense without output. Status 0 alone does not prove there is any, since
  // the module can drop a job while gs still succeeds, so the summary is checked as well.
  ASSERT_EQ(0, gs.status) << gs.out;

  Summary s = ReadSummary(output);
  ASSERT_EQ(0, s.status) << "telvdump could not decode " << output;
  EXPECT_EQ("1", s["envelopes"]);
  EXPECT_NE(std::string::npos, s["envelope 1"].find("complete=yes"));
  // The sample document has three pages, and no option of the table may change that number, not
  // even number-up or booklet, which are only passed on as attributes.
  EXPECT_EQ("3", s["pages"]);

  Attrs a = ReadAttrs(output);
  ASSERT_EQ(0, a.status);
  for (const Expect &e : c.expect) {
    // Stays empty for a null hex, so one comparison covers both kinds of expectation: exactly one
    // value with these bytes, or none. A value found twice fails too.
    std::vector<std::string> want;
    if (e.hex != nullptr) want.push_back(e.hex);
    EXPECT_EQ(want, a.Values(e.section, e.id)) << e.section << " " << e.id;
  }
  // Compares the complete list in order, so a case without settings also proves that none were
  // sent. In device_settings_in_slot_order the adjustments are given as C before A, yet A's line
  // comes first.
  EXPECT_EQ(c.settings, a.With("setting "));
  // The summary gives its own count, which has to match the lines of the attribute listing.
  EXPECT_EQ(std::to_string(c.settings.size()), s["device_settings"]);

  // The two forms exclude each other: a job has either one JOB_START, whose exec and box words are
  // compared, or one JOB_ATTR_LIST and no JOB_START at all.
  if (c.job_start != nullptr) {
    EXPECT_EQ("simple", s["job_form"]);
    EXPECT_EQ(std::vector<std::string>{c.job_start}, JobStarts(output));
  } else {
    EXPECT_EQ("list", s["job_form"]);
    EXPECT_EQ("0", s["packets JOB_START"]);
    EXPECT_EQ("1", s["packets JOB_ATTR_LIST"]);
  }
}

// Makes one test per row, named like Options/AttributeTest.ReachesTheEnvelope/mono, so a single
// case can be picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Options, AttributeTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The device information block closes the job with its ten items.
TEST(DeviceInfoTest, FooterCarriesTenItems) {
  TempDir dir;
  GsJob job;
  // The nickname has a maker's name in front and a suffix behind the model, so that the
  // Device_Name check at the end can tell whether both are removed.
  job.job_info = std::string(kBase) + "QXModelMethod2=512;ShortNickName=Morvek XY-100 TELVLX";
  std::string output = dir.File("out.prn");
  RunResult gs = RunGs(job, dir, output);
  ASSERT_EQ(0, gs.status) << gs.out;
  Summary s = ReadSummary(output);
  ASSERT_EQ(0, s.status);
  EXPECT_EQ("10", s["devinfo_items"]);
  Attrs a = ReadAttrs(output);
  ASSERT_EQ(0, a.status);
  // The block must occur once in the job section. Its content is not compared as hex but through
  // the decoded "devinfo" lines.
  ASSERT_EQ(1u, a.Values("job", 2478).size());
  std::vector<std::string> items = a.With("devinfo ");
  // Has to be an ASSERT: the loop indexes kNames by position and the checks after it read up to
  // items[9], so another count would go out of bounds.
  ASSERT_EQ(10u, items.size());
  // The order is part of the expectation, since item i is compared with name i.
  const char *const kNames[] = {"Version",
                                "OS_Name",
                                "OS_Version",
                                "OS_ArchitectureType",
                                "OS_Language",
                                "Generator_Name",
                                "Generator_Version",
                                "Generator_ArchitectureType",
                                "Generator_Language",
                                "Device_Name"};
  for (size_t i = 0; i < items.size(); ++i) {
    // A result of 0 means that the line starts with this text. The space after the name keeps a
    // longer name with the same beginning from matching.
    EXPECT_EQ(0u, items[i].find(std::string("devinfo ") + kNames[i] + " ")) << items[i];
  }
  // Exact values are compared only for some items. The four OS items and the generator's
  // architecture are checked by name alone, so the test does not depend on the machine it runs on.
  EXPECT_EQ("devinfo Version 1.0.5.0", items[0]);
  EXPECT_EQ("devinfo Generator_Name Morvek TELV4 Printer Driver", items[5]);
  EXPECT_EQ("devinfo Generator_Version 6.40", items[6]);
  EXPECT_EQ("devinfo Generator_Language C", items[8]);
  // "Morvek XY-100 TELVLX" is reduced to the model in the middle.
  EXPECT_EQ("devinfo Device_Name XY-100", items[9]);
}

}  // namespace
