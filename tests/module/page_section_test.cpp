// Print-quality settings and the page section they become.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "envelope_reader.h"
#include "module/print-quality.h"

using envelope_test::Bytes;
using namespace telv::module;

namespace {

// Checks the way from job options to the page section: evaluate_print_quality fills a
// PrintQuality, build_page_section encodes it, and the packets are split again so that single
// attributes can be compared. Options owns the option list for one case, and page_packets does the
// building and splitting. Other tests call media_code, page_size_code and requested_copies
// directly, without building a section. Model bits in job_params change many results, so each
// table row states the bits it needs.
struct Options {
  explicit Options(const std::map<std::string, std::string> &values) {
    // A std::map is walked in key order, so options enter the list sorted by name and once each,
    // not in the order a test wrote them.
    for (const auto &[k, v] : values) option_list_add(&head, k.c_str(), v.c_str(), 0);
  }
  // The list belongs to this object, so head may be used only while the object lives. A copy would
  // share the pointer and free it a second time.
  ~Options() { option_list_free(head); }
  // The initializer runs before the constructor body although it is written last, so the first
  // option_list_add starts from an empty list. With no options head stays null, and rows with
  // empty options pass that null on.
  option_list *head = nullptr;
};

// Zeroes everything first, so only the given model bits are on. The collate descriptor needs -1
// because 0 is a valid file descriptor.
job_params make_params(int32_t mm, int32_t mm2) {
  job_params params{};
  params.model_method = mm;
  params.model_method2 = mm2;
  params.dept_id = JOB_PARAMS_NO_DEPT;
  params.collate_fd = -1;
  return params;
}

std::vector<envelope_test::Packet> page_packets(const PrintQuality &pq, const job_params &params,
                                                PageSectionResult *result = nullptr) {
  // The result pointer is optional; only the test that checks collation and page copies passes
  // one.
  auto chain = build_page_section(pq, params, result);
  EXPECT_TRUE(chain);
  // The EXPECT above has already recorded the failure. Returning an empty list lets the caller go
  // on without dereferencing a chain that is not there.
  if (!chain) return {};
  auto packets = envelope_test::split_packets(chain->joined());
  EXPECT_TRUE(packets);
  return packets ? *packets : std::vector<envelope_test::Packet>{};
}

TEST(PageSectionTest, AttributesFromOptions) {
  // Each row checks one attribute of the section, so the same options can appear in several rows
  // with different ids. The bits mm and mm2 go to model_method and model_method2, and the name is
  // printed when a row fails.
  struct Case {
    const char *name;
    std::map<std::string, std::string> options;
    int32_t mm = 0, mm2 = 0;
    int format = 0;
    uint16_t id;
    std::optional<Bytes> value;  // nothing: the attribute is left out
  };
  // Gutter rows show the order of the steps. A shift of 45 is first capped at 30, then turned into
  // tenths, 300, then negated for the bottom edge: -300 is FF FF FE D4. A top shift of 12 gives
  // 120, and -5 gives 0. The huge value stops at 2147483640, the largest multiple of ten that
  // fits, and the right edge negates it to 80 00 00 08. Table resolutions are pairs of 16-bit
  // numbers: 04 B0 is 1200 and 02 58 is 600.
  const Case cases[] = {
      {"format 0", {}, 0, 0, 0, 46, Bytes{0x27, 0, 0}},
      {"format 1", {}, 0, 0, 1, 46, Bytes{6, 6, 'l', 'e', 'v', 'e', 'l', '3', 0}},
      {"format 3", {}, 0, 0, 3, 46, Bytes{0x80, 8, 'A', 'd', 'o', 'b', 'e', 'P', 'D', 'F', 0}},
      {"format table", {{"QXTblFormat", "3"}}, 0, 0x4, 0, 46, Bytes{0x89, 0, 0}},
      {"format table ignored", {{"QXTblFormat", "3"}}, 0, 0, 2, 46, Bytes{0x83, 0, 0}},
      {"number-up", {{"number-up", "6"}}, 0, 0, 0, 2229, Bytes{9}},
      {"booklet doubles", {{"number-up", "2"}, {"Booklet", "Left"}}, 0, 0, 0, 2229, Bytes{4}},
      {"booklet 16 doubled", {{"number-up", "16"}, {"Booklet", "Left"}}, 0, 0, 0, 2229, Bytes{12}},
      {"booklet not doubled",
       {{"number-up", "2"}, {"Booklet", "Left"}},
       0x800000,
       0,
       0,
       2229,
       Bytes{3}},
      {"colour mode", {{"QXColorMode", "Color"}}, 0, 0, 0, 2104, Bytes{1}},
      {"no colour mode", {}, 0, 0, 0, 2104, std::nullopt},
      {"two colours",
       {{"QXColorMode", "color"}, {"QXNumberOfColors", "TwoColors"}},
       0x10000,
       0,
       0,
       2104,
       Bytes{5}},
      {"two colours on mono",
       {{"QXColorMode", "mono"}, {"QXNumberOfColors", "TwoColors"}},
       0x10000,
       0,
       0,
       2104,
       Bytes{2}},
      {"colour with black",
       {{"QXColorMode", "color"},
        {"QXNumberOfColors", "TwoColors"},
        {"QXColorToUseWithBlack", "Red"}},
       0x10000,
       0,
       0,
       308,
       Bytes{1, 2, 1}},
      {"colour with black FF",
       {{"QXColorMode", "auto"},
        {"QXNumberOfColors", "TwoColors"},
        {"QXColorToUseWithBlack", "Cyan"}},
       0x10000,
       0x800,
       0,
       308,
       Bytes{0xFF, 7, 1}},
      {"copies", {{"QXCopies", "5"}}, 0, 0, 0, 2007, Bytes{0, 5}},
      {"copies capped", {{"QXCopies", "30"}, {"QXMaxCopies", "9"}}, 0, 0, 0, 2007, Bytes{0, 9}},
      {"copies at least 1", {{"QXCopies", "0"}}, 0, 0, 0, 2007, Bytes{0, 1}},
      {"collated copies", {{"QXCopies", "5"}, {"Collate", "True"}}, 0, 0, 0, 2007, Bytes{0, 1}},
      {"uncollated copies", {{"QXCopies", "5"}, {"Collate", "False"}}, 0, 0, 0, 2007, Bytes{0, 5}},
      {"False as Group",
       {{"QXCopies", "5"}, {"Collate", "False"}},
       0x1000,
       0,
       0,
       2007,
       Bytes{0, 1}},
      {"duplex", {{"Duplex", "DuplexTumble"}}, 0, 0, 0, 2015, Bytes{2}},
      {"duplex table 1",
       {{"Duplex", "DuplexTumble"}, {"QXTblDuplex", "1"}},
       0,
       0,
       0,
       2015,
       Bytes{4}},
      {"duplex none", {{"Duplex", "None"}, {"QXTblDuplex", "7"}}, 0, 0, 0, 2015, Bytes{1}},
      {"bind edge", {{"BindEdge", "Left"}}, 0, 0, 0, 2016, Bytes{4}},
      {"bind edge word", {{"BindEdge", "Left"}}, 0, 0, 0, 2192, Bytes{3}},
      {"gutter capped and negated",
       {{"BindEdge", "Bottom"}, {"QXBindEdgeShift", "45"}, {"QXMaxGutter", "30"}},
       0,
       0,
       0,
       2017,
       Bytes{0xFF, 0xFF, 0xFE, 0xD4}},
      {"gutter",
       {{"BindEdge", "Top"}, {"QXBindEdgeShift", "12"}},
       0,
       0,
       0,
       2017,
       Bytes{0, 0, 0, 120}},
      {"negative gutter",
       {{"BindEdge", "Top"}, {"QXBindEdgeShift", "-5"}},
       0,
       0,
       0,
       2017,
       Bytes{0, 0, 0, 0}},
      {"no binding shift",
       {{"BindEdge", "Top"}, {"QXBindEdgeShift", "12"}},
       0x2000000,
       0,
       0,
       2017,
       Bytes{0, 0, 0, 0}},
      // A gutter limit from the job that tenths of a millimetre cannot hold
      // saturates at the largest 32-bit shift instead of overflowing.
      {"huge gutter",
       {{"BindEdge", "Right"},
        {"QXBindEdgeShift", "99999999999999"},
        {"QXMaxGutter", "99999999999999999999"}},
       0,
       0,
       0,
       2017,
       Bytes{0x80, 0x00, 0x00, 0x08}},
      {"booklet number-up beyond the table",
       {{"number-up", "9223372036854775807"}, {"Booklet", "Left"}},
       0,
       0,
       0,
       2229,
       std::nullopt},
      {"booklet binding",
       {{"Booklet", "Right"}, {"BindEdge", "Top"}, {"QXBindEdgeShift", "9"}},
       0x40000,
       0,
       0,
       2016,
       Bytes{6}},
      {"booklet binding shift",
       {{"Booklet", "Right"}, {"BindEdge", "Top"}, {"QXBindEdgeShift", "9"}},
       0x40000,
       0,
       0,
       2017,
       Bytes{0, 0, 0, 0}},
      {"named slot",
       {{"InputSlot", "Cas2"}},
       0,
       0,
       0,
       2030,
       Bytes{2, 0, 9, 'C', 'A', 'S', 'S', 'E', 'T', 'T', 'E', '2'}},
      {"tray slot",
       {{"InputSlot", "Cas1"}, {"QXTblInputSlot", "2"}},
       0,
       0,
       0,
       2158,
       Bytes{1, 141, 0, 0}},
      {"slot always Auto",
       {{"InputSlot", "Cas1"}, {"QXTblInputSlot", "7"}},
       0x80000,
       0,
       0,
       2158,
       Bytes{1, 11, 0, 0}},
      {"unknown slot", {{"InputSlot", "Cas9"}}, 0, 0, 0, 2030, std::nullopt},
      {"interleaf from manual",
       {{"InputSlot", "Cas1"}, {"QXTblInputSlot", "1"}, {"QXInterleafSheet", "True"}},
       0x400,
       0,
       0,
       2158,
       Bytes{1, 7, 0, 0}},
      {"interleaf without manual row",
       {{"InputSlot", "Cas1"}, {"QXTblInputSlot", "5"}, {"QXInterleafSheet", "True"}},
       0x400,
       0,
       0,
       2158,
       std::nullopt},
      {"interleaf sheet",
       {{"QXInterleafSheet", "True"},
        {"QXInterleafMediaType", "HEAVY1"},
        {"QXInterleafPrint", "True"}},
       0,
       0,
       0,
       2112,
       Bytes{3, 5, 0x0B, 0, 0, 8, 0xFE, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"interleaf none",
       {{"QXInterleafSheet", "None"}},
       0x8,
       0,
       0,
       2112,
       Bytes{1, 5, 0x0C, 0, 0, 0xFE, 0xFE, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"resolution", {{"Resolution", "300"}}, 0, 0, 0, 58, Bytes{5, 0, 0, 0, 0}},
      {"resolution table", {{"Resolution", "1200"}}, 0, 0x40, 0, 58, Bytes{8, 4, 0xB0, 4, 0xB0}},
      {"resolution table 600", {{"Resolution", "600"}}, 0, 0x40, 0, 58, Bytes{8, 2, 0x58, 2, 0x58}},
      {"resolution 300 not in table", {{"Resolution", "300"}}, 0, 0x40, 0, 58, std::nullopt},
      {"resolution 1200", {{"Resolution", "1200"}}, 0, 0, 0, 58, Bytes{7, 0, 0, 0, 0}},
      {"output adjustment on",
       {{"Resolution", "300"}, {"QXOutputAdjustment", "true"}},
       0,
       0,
       0,
       58,
       Bytes{8, 2, 0x58, 2, 0x58}},
      {"unknown output adjustment hides the resolution",
       {{"Resolution", "300"}, {"QXOutputAdjustment", "Maybe"}},
       0,
       0,
       0,
       58,
       std::nullopt},
      {"output adjustment",
       {{"Resolution", "1200"}, {"QXOutputAdjustment", "False"}},
       0,
       0,
       0,
       58,
       Bytes{8, 2, 0x58, 1, 0x90}},
      {"toner saving", {{"QXTonerSaving", "True"}}, 0, 0, 0, 2138, Bytes{2}},
      {"toner saving reported instead", {{"QXTonerSaving", "True"}}, 0x2, 0, 0, 2138, std::nullopt},
      {"special mode saves toner",
       {{"QXSpecialPrintMode", "Mode2"}, {"QXTonerSaving", "False"}},
       0x800,
       0,
       0,
       2138,
       Bytes{2}},
      {"draft mode", {{"QXDraftMode", "False"}}, 0, 0, 0, 2138, Bytes{1}},
      {"paper",
       {{"PageSize", "Letter"}, {"MediaType", "PlainPaper"}},
       0,
       0,
       0,
       2029,
       Bytes{3, 0xFE, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"media reported",
       {{"PageSize", "A3"}, {"MediaType", "PlainPaper"}},
       0x1,
       0,
       0,
       2029,
       Bytes{0xFF, 0xFE, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"custom paper",
       {{"PageSize", "Postcard2"},
        {"QX_PDL_ConvertUserPaper", "Foo,Postcard2"},
        {"QXConvertUserPaperWidthMM", "100"},
        {"QXConvertUserPaperLengthMM", "200"}},
       0,
       0,
       0,
       2029,
       Bytes{0xFF, 0xFE, 0, 19, 0, 0, 0, 100, 0, 0, 0, 200, 3}},
      {"no paper list match",
       {{"PageSize", "Postcard"}, {"QX_PDL_ConvertUserPaper", "Postcard2"}},
       0,
       0,
       0,
       2029,
       Bytes{0xFF, 0xFE, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"special media",
       {{"PageSize", "A4"}, {"MediaType", "TAB"}},
       0x10,
       0,
       0,
       2194,
       Bytes{3, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 34, 0xFE, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"plain media",
       {{"PageSize", "A4"}, {"MediaType", "PlainPaper"}},
       0x10,
       0,
       0,
       2194,
       std::nullopt},
  };
  for (const Case &c : cases) {
    // Must stay in scope until the evaluation below has read the list through head.
    Options options(c.options);
    job_params params = make_params(c.mm, c.mm2);
    // A new object for each row, so a setting from one row cannot appear in the next.
    PrintQuality pq;
    evaluate_print_quality(options.head, params, c.format, pq);
    // The same params go to both steps, as evaluation and building each take the model bits.
    auto packets = page_packets(pq, params);
    // Both sides are optional, so a row without a value passes only if the attribute is absent; an
    // attribute with an empty payload would not match. A section that could not be built also has
    // no attributes, but page_packets has reported that failure already.
    EXPECT_EQ(envelope_test::find_attr(packets, 0x18, c.id), c.value) << c.name;
  }
}

TEST(PageSectionTest, MediaCodes) {
  // A null table_bits means the QXTblMediaType option is not set at all, and an empty media means
  // the job names no media type. Both differ from an empty string.
  struct Case {
    std::optional<std::string> media;
    const char *table_bits;
    int32_t mm;
    uint8_t code;
  };
  // QXTblMediaType is a set of bits, and the lower one wins where both know the name: HEAVY2 gives
  // 42 with 1 and 47 with 2, and 3, which has both, gives 42. Some names exist only through a
  // table, so HEAVY3 is 42 with bit 2 and 0 without the option. An unknown name gives 0, while a
  // missing media gives 0xFF, or 0xFE when bit 0x8 of model_method is set.
  const Case cases[] = {
      {"PlainPaper", nullptr, 0, 3},
      {"heavy2", nullptr, 0, 9},
      {"HEAVY2", "1", 0, 42},
      {"HEAVY2", "3", 0, 42},
      {"HEAVY2", "2", 0, 47},
      {"HEAVY3", "2", 0, 42},
      {"HEAVY3", nullptr, 0, 0},
      {"HEAVY1", "96", 0, 26},
      {"CoatedPaper", "64", 0, 77},
      {"HEAVY9", "262144", 0, 134},
      {"Bogus", nullptr, 0, 0},
      {std::nullopt, nullptr, 0, 0xFF},
      {std::nullopt, nullptr, 0x8, 0xFE},
      {"Auto", nullptr, 0x8, 0xFE},
      {"MatteLabel", nullptr, 0, 160},
      {"None", nullptr, 0x8, 254},
  };
  for (const Case &c : cases) {
    std::map<std::string, std::string> values;
    // Added only when the row has bits, so the other rows really run without the option.
    if (c.table_bits != nullptr) values["QXTblMediaType"] = c.table_bits;
    Options options(values);
    EXPECT_EQ(media_code(options.head, make_params(c.mm, 0), c.media), c.code)
        << c.media.value_or("(none)") << " " << (c.table_bits ? c.table_bits : "");
  }
  // Page size codes need 16 bits, as 65534 shows; the paper attribute carries them in two bytes.
  // "LETTER" gives the same 13 as "Letter" in the attribute table, and an unknown name gives 0.
  EXPECT_EQ(page_size_code("LETTER"), 13);
  EXPECT_EQ(page_size_code("None"), 65534);
  EXPECT_EQ(page_size_code("LongSheet_297x1200"), 76);
  EXPECT_EQ(page_size_code("nothing"), 0);
}

TEST(PageSectionTest, SectionOrderAndRecordFields) {
  job_params params = make_params(0x1000, 0);
  PrintQuality pq;
  Options options({{"PageSize", "A4"}, {"Collate", "Group"}, {"QXCopies", "4"}});
  // Evaluation comes before the direct assignments, so it cannot replace the values set by hand
  // below.
  evaluate_print_quality(options.head, params, 0, pq);
  // Fields of the image settings go out in their place and form.
  pq.toner_density = 50;
  // Colour mode and colour device are both set because the toner density attribute checked below
  // depends on the device being a colour one.
  pq.color_mode = 1;
  pq.color_device = 1;
  pq.spot_color = 0;
  // The last two values return in attribute 2313 as signed big-endian words: -1 is FF FF FF FF and
  // 2 is 00 00 00 02, after a leading 1.
  pq.print_position = PrintPosition{15, 20, -1, 2};
  PageSectionResult result;
  auto packets = page_packets(pq, params, &result);
  EXPECT_EQ(result.collate, 15);
  // Four copies were asked for, but a grouped job sends each page once; the collate value reported
  // beside it tells the caller how the job is grouped.
  EXPECT_EQ(result.page_copies, 1);
  // Has to be fatal, since the next lines read the first packet and an empty list has none.
  ASSERT_FALSE(packets.empty());
  EXPECT_EQ(packets[0].kind, 0x17);
  EXPECT_EQ(packets[0].payload, (Bytes{0, 0, 0, 0}));
  std::vector<uint16_t> ids;
  // Starts at 1 because the first packet opens the section and is not an attribute. Every packet
  // after it must be an attribute of the same mode.
  for (size_t i = 1; i < packets.size(); ++i) {
    EXPECT_EQ(packets[i].kind, 0x18);
    EXPECT_EQ(packets[i].mode, 1);
    ids.push_back(packets[i].attr_id());
  }
  // The expected sequence is not sorted by id: 2254 comes before 2040, and 2313 before 2259.
  // Comparing the whole list also catches an attribute that is extra or missing.
  EXPECT_EQ(ids, (std::vector<uint16_t>{46, 2104, 2007, 2029, 2254, 2040, 2041, 2313, 2259}));
  // A count comes first, then pairs of a number and the density: four pairs for a colour device,
  // each with 50.
  EXPECT_EQ(envelope_test::find_attr(packets, 0x18, 2259), (Bytes{4, 1, 50, 7, 50, 8, 50, 9, 50}));
  EXPECT_EQ(envelope_test::find_attr(packets, 0x18, 2313),
            (Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2}));
  // Only the device changes, and building takes the settings as const, so the rest is as before.
  // The density shrinks to one pair, 1 and 50.
  pq.color_device = 0;
  EXPECT_EQ(envelope_test::find_attr(page_packets(pq, params), 0x18, 2259), (Bytes{1, 1, 50}));
}

}  // namespace

namespace {

// Copies are capped by QXMaxCopies (2000 when absent) and never above what the
// 16-bit copies field holds, whatever limit the job sets.
TEST(PageSectionCopies, CappedByTheLimitAndTheField) {
  struct Case {
    std::map<std::string, std::string> options;
    int copies;
  };
  // The lower end is 1, so 0 and -4 both give 1. At the upper end 5000 is cut to 2000 by default
  // but passes with a limit of 9999. A limit above the field size does not help: 70000 becomes
  // 65535. The last row uses numbers too large for 32 bits, which must end at the same maximum and
  // not wrap to a small count.
  const Case cases[] = {
      {{}, 1},
      {{{"QXCopies", "3"}}, 3},
      {{{"QXCopies", "0"}}, 1},
      {{{"QXCopies", "-4"}}, 1},
      {{{"QXCopies", "5000"}}, 2000},
      {{{"QXCopies", "5000"}, {"QXMaxCopies", "9999"}}, 5000},
      {{{"QXCopies", "70000"}, {"QXMaxCopies", "99999999"}}, 65535},
      {{{"QXCopies", "99999999999999"}, {"QXMaxCopies", "99999999999999"}}, 65535},
  };
  for (const Case &c : cases) {
    Options options(c.options);
    // This is the count before collation. A collated job can still send 1 in its copies attribute,
    // as the rows with Collate in the attribute table show.
    EXPECT_EQ(requested_copies(options.head), c.copies);
  }
}

}  // namespace
