// Image and colour processing settings: option values → page attribute bytes.
#include "module/image-settings.h"

#include <cmath>
#include <span>
#include <string_view>

#include "module/table-lookup.h"

namespace telv::module {

namespace {

// ---------------------------------------------------------------------------
// Single-byte settings: one option, one record field, an optional capability
// gate, and the value → code rows.

struct CodeRow {
  const char *key;
  // code_of returns 0 for no match, so the tables it serves start at 1; an explicit 0xFF row keeps
  // a chosen "None" or "Off" distinct from an option that was not given.
  uint8_t code;
};

// Names the params word that the mask is tested on and whether the bit must be set or clear;
// Always ignores the mask.
enum class Gate { Always, ModelSet, ModelClear, Model2Set, ExecuteSet };

constexpr CodeRow kSpecialPrintMode[] = {
    {"False", 0xFF}, {"Mode1", 1}, {"Mode2", 2}, {"Mode3", 3}, {"Mode4", 4}};
constexpr CodeRow kSpecialSmooth[] = {{"None", 0xFF}, {"Mode1", 1}, {"Mode2", 2}, {"Mode3", 3},
                                      {"Mode4", 4},   {"Mode5", 5}, {"Mode6", 6}};
// The codes run opposite ways in the next two tables: "True" is 2 for image refinement but 1 for
// line refinement, so the rows cannot be shared.
constexpr CodeRow kImageRefinement[] = {{"True", 2}, {"False", 1}};
constexpr CodeRow kLineRefinement[] = {{"True", 1}, {"False", 2}};
constexpr CodeRow kImageCompression[] = {{"Image", 5}, {"Normal", 6}, {"Speed", 7}};
constexpr CodeRow kLineControl[] = {{"None", 1}, {"Resolution", 2}, {"Gradation", 3}};
constexpr CodeRow kTonerVolume[] = {{"None", 1}, {"Normal", 2}, {"Gradation", 3}, {"Text", 4}};
// Level n becomes 1 + (n - 1) * 99 / 16 with the fraction dropped: level 2 gives 7.19, so 7, and
// level 12 gives 69.06, so 69. Keys are compared as text, so "08" finds no row although "8" does.
constexpr CodeRow kTonerDensity[] = {
    {"1", 1},   {"2", 7},   {"3", 13},  {"4", 19},  {"5", 25},   {"6", 31},
    {"7", 38},  {"8", 44},  {"9", 50},  {"10", 56}, {"11", 62},  {"12", 69},
    {"13", 75}, {"14", 81}, {"15", 87}, {"16", 93}, {"17", 100},
};
// Accepts words and numbers for the same setting: "Low" and "1" both give 3, "High" and "3" both
// give 5. Code 2 can be reached only through "-1".
constexpr CodeRow kHyperSharpness[] = {{"Off", 1},  {"Low", 3}, {"Middle", 4},
                                       {"High", 5}, {"-1", 2},  {"0", 1},
                                       {"1", 3},    {"2", 4},   {"3", 5}};
constexpr CodeRow kOnOffNone[] = {{"None", 0xFF}, {"Off", 2}, {"On", 1}};
constexpr CodeRow kBarcodeMode[] = {{"Off", 0xFF}, {"Mode1", 1}, {"Mode2", 2},
                                    {"Mode3", 3},  {"Mode4", 4}, {"Mode5", 5}};
constexpr CodeRow kPrintGrade[] = {{"Standard", 0x13}, {"High", 0x12}};
constexpr CodeRow kOhpMode[] = {{"Transparent", 1}, {"Reflective", 2}};
// "False" has the real code 0, which code_of could not tell from a missing row.
// image_settings_evaluate therefore searches this table itself instead of listing the option in
// kByteSettings.
constexpr CodeRow kSpotColor[] = {{"None", 0xFF}, {"True", 1}, {"False", 0}};

struct ByteSetting {
  const char *option;
  // A pointer to member, so that one loop can fill a different PrintQuality field from each row.
  uint8_t PrintQuality::*field;
  Gate gate;
  // Capability bit for the gate; it is 0 in the rows with Gate::Always, where it is not read.
  int32_t mask;
  std::span<const CodeRow> rows;
};

// One row is all that a plain one-byte option needs: the loop in image_settings_evaluate handles
// the gate, the lookup and the reset. Each field appears in one row only, so the order of rows
// does not matter.
constexpr ByteSetting kByteSettings[] = {
    {"QXSpecialPrintMode", &PrintQuality::special_print_mode, Gate::ModelSet, 0x8000,
     kSpecialPrintMode},
    {"QXSpecialSmooth", &PrintQuality::special_smooth, Gate::ModelSet, 0x20000, kSpecialSmooth},
    {"QXImageRefinement", &PrintQuality::image_refinement, Gate::Always, 0, kImageRefinement},
    {"QXLineRefinement", &PrintQuality::line_refinement, Gate::Always, 0, kLineRefinement},
    {"QXImageCompression", &PrintQuality::image_compression, Gate::Always, 0, kImageCompression},
    {"QXLineControl", &PrintQuality::line_control, Gate::Always, 0, kLineControl},
    {"QXTonerVolumeAdjustment", &PrintQuality::toner_volume, Gate::ModelClear, 0x1000000,
     kTonerVolume},
    {"QXTonerDensity", &PrintQuality::toner_density, Gate::ModelClear, 0x200000, kTonerDensity},
    {"QXHyperSharpness", &PrintQuality::hyper_sharpness, Gate::Always, 0, kHyperSharpness},
    {"QXWidthAdjustment", &PrintQuality::width_adjustment, Gate::ModelSet, 0x10000000, kOnOffNone},
    {"QXOptimizeImageComp", &PrintQuality::optimize_image_comp, Gate::ModelSet, 0x20000000,
     kOnOffNone},
    {"QXBarCodeMode", &PrintQuality::barcode_mode, Gate::Model2Set, 0x100, kBarcodeMode},
    {"QXPrintGrade", &PrintQuality::print_grade, Gate::Always, 0, kPrintGrade},
};

// For example, toner volume uses ModelClear with 0x1000000: a model with bit 24 set closes the
// gate and the field becomes 0, whatever the option says. ModelSet is the reverse.
bool gate_open(Gate gate, int32_t mask, const job_params &params) {
  switch (gate) {
    case Gate::ModelSet:
      return (params.model_method & mask) != 0;
    case Gate::ModelClear:
      return (params.model_method & mask) == 0;
    case Gate::Model2Set:
      return (params.model_method2 & mask) != 0;
    case Gate::ExecuteSet:
      return (params.execute_method & mask) != 0;
    case Gate::Always:
      break;
  }
  return true;
}

// The code of `value` in `rows`, or 0 when no row matches.
uint8_t code_of(std::span<const CodeRow> rows, const std::optional<std::string> &value) {
  // An absent option and an unknown value both end as 0, the same result as a closed gate.
  if (!value) return 0;
  for (const CodeRow &row : rows)
    if (equals_nocase(row.key, *value)) return row.code;
  return 0;
}

// ---------------------------------------------------------------------------
// Settings sent as fixed byte runs: pair lists (u8 n and n pairs) and raw
// byte rows.

struct BytesRow {
  const char *key;
  // Number of leading entries of `bytes` that are sent. The rest of the array is zero fill and
  // must not reach the output, so this has to agree with the initialiser: a list of n pairs needs
  // 1 + 2n.
  uint8_t length;
  // Thirteen bytes hold the longest rows, a count byte and six pairs.
  uint8_t bytes[13];
};

// Pair lists are stored with their count byte first, as they are sent.
constexpr BytesRow kHalftone0[] = {
    {"resolution", 5, {2, 0x04, 0x01, 0x0E, 0x01}},
    {"gradation", 5, {2, 0x04, 0x02, 0x0E, 0x02}},
    {"colortone", 7, {3, 0x01, 0x03, 0x02, 0x03, 0x03, 0x03}},
    {"errdiffusion", 5, {2, 0x04, 0x05, 0x0E, 0x05}},
    {"pattern1", 13, {6, 0x01, 0x05, 0x02, 0x05, 0x03, 0x01, 0x0B, 0x05, 0x0C, 0x05, 0x0D, 0x01}},
    {"pattern2", 13, {6, 0x01, 0x05, 0x02, 0x05, 0x03, 0x02, 0x0B, 0x05, 0x0C, 0x05, 0x0D, 0x02}},
    {"pattern3", 13, {6, 0x01, 0x05, 0x02, 0x01, 0x03, 0x01, 0x0B, 0x05, 0x0C, 0x01, 0x0D, 0x01}},
    {"pattern4", 13, {6, 0x01, 0x05, 0x02, 0x02, 0x03, 0x02, 0x0B, 0x05, 0x0C, 0x02, 0x0D, 0x02}},
    {"pattern5", 13, {6, 0x01, 0x01, 0x02, 0x01, 0x03, 0x02, 0x0B, 0x01, 0x0C, 0x01, 0x0D, 0x02}},
    {"pattern6", 13, {6, 0x01, 0x01, 0x02, 0x02, 0x03, 0x02, 0x0B, 0x01, 0x0C, 0x02, 0x0D, 0x02}},
    {"pattern7", 13, {6, 0x01, 0x05, 0x02, 0x01, 0x03, 0x02, 0x0B, 0x05, 0x0C, 0x01, 0x0D, 0x02}},
};
// Shares names such as "pattern1" with kHalftone0 but gives them other bytes, so a name means
// nothing until the table is chosen. "tone" and "hiresolution" exist only here.
constexpr BytesRow kHalftone1[] = {
    {"resolution", 7, {3, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01}},
    {"gradation", 7, {3, 0x01, 0x02, 0x02, 0x02, 0x03, 0x02}},
    {"hiresolution", 7, {3, 0x01, 0x04, 0x02, 0x04, 0x03, 0x04}},
    {"tone", 7, {3, 0x01, 0x03, 0x02, 0x03, 0x03, 0x03}},
    {"colortone", 7, {3, 0x01, 0x03, 0x02, 0x03, 0x03, 0x03}},
    {"pattern1", 7, {3, 0x01, 0x01, 0x02, 0x02, 0x03, 0x02}},
    {"pattern2", 7, {3, 0x01, 0x01, 0x02, 0x01, 0x03, 0x02}},
    {"pattern3", 7, {3, 0x01, 0x01, 0x02, 0x03, 0x03, 0x03}},
    {"pattern4", 7, {3, 0x01, 0x01, 0x02, 0x01, 0x03, 0x03}},
    {"pattern5", 7, {3, 0x01, 0x04, 0x02, 0x02, 0x03, 0x02}},
    {"pattern6", 7, {3, 0x01, 0x04, 0x02, 0x04, 0x03, 0x02}},
};
// Knows three names only; a pattern name looked up here yields no value.
constexpr BytesRow kHalftone2[] = {
    {"resolution", 5, {2, 0x04, 0x01, 0x0E, 0x01}},
    {"gradation", 5, {2, 0x04, 0x02, 0x0E, 0x02}},
    {"colortone", 13, {6, 0x01, 0x03, 0x02, 0x03, 0x03, 0x03, 0x0B, 0x03, 0x0C, 0x03, 0x0D, 0x03}},
};
// The position in this array is the number given in QXTblHalftone, so the order must not change.
constexpr std::span<const BytesRow> kHalftoneTables[] = {kHalftone0, kHalftone1, kHalftone2};

constexpr BytesRow kSubstitute0[] = {{"False", 3, {1, 0x04, 0x00}}, {"True", 3, {1, 0x04, 0x01}}};
constexpr BytesRow kSubstitute1[] = {
    {"False", 7, {3, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}},
    {"True", 7, {3, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01}},
};
// Indexed by QXTblSubstitute, which also picks the table for RGB matching and gradation smoothing.
// Table 0 addresses the single id 4, table 1 the ids 1, 2 and 3.
constexpr std::span<const BytesRow> kSubstituteTables[] = {kSubstitute0, kSubstitute1};

constexpr BytesRow kRgbMatching0[] = {
    {"Saturation", 3, {1, 0x04, 0x03}},
    {"Perceptual", 3, {1, 0x04, 0x02}},
    {"Colorimetric", 3, {1, 0x04, 0x04}},
};
// Several names share a code: "Vividphoto" equals "Saturation", while "Monitor" and "Photographic"
// equal "Perceptual". Table 0 lacks these three extra names, so there they give no value.
constexpr BytesRow kRgbMatching1[] = {
    {"Saturation", 7, {3, 0x01, 0x03, 0x02, 0x03, 0x03, 0x03}},
    {"Perceptual", 7, {3, 0x01, 0x02, 0x02, 0x02, 0x03, 0x02}},
    {"Colorimetric", 7, {3, 0x01, 0x04, 0x02, 0x04, 0x03, 0x04}},
    {"Vividphoto", 7, {3, 0x01, 0x03, 0x02, 0x03, 0x03, 0x03}},
    {"Monitor", 7, {3, 0x01, 0x02, 0x02, 0x02, 0x03, 0x02}},
    {"Photographic", 7, {3, 0x01, 0x02, 0x02, 0x02, 0x03, 0x02}},
};
constexpr std::span<const BytesRow> kRgbMatchingTables[] = {kRgbMatching0, kRgbMatching1};

constexpr BytesRow kGradation0[] = {
    {"Off", 7, {3, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01}},
    {"Smooth1", 7, {3, 0x01, 0x01, 0x02, 0x03, 0x03, 0x01}},
    {"Smooth2", 7, {3, 0x01, 0x01, 0x02, 0x05, 0x03, 0x01}},
};
// Same steps as kGradation0 without the pair for id 3, hence a count of 2 and a length of 5.
constexpr BytesRow kGradation1[] = {
    {"Off", 5, {2, 0x01, 0x01, 0x02, 0x01}},
    {"Smooth1", 5, {2, 0x01, 0x01, 0x02, 0x03}},
    {"Smooth2", 5, {2, 0x01, 0x01, 0x02, 0x05}},
};
constexpr std::span<const BytesRow> kGradationTables[] = {kGradation0, kGradation1};

constexpr BytesRow kAdvancedSmoothing[] = {
    {"Off", 7, {3, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01}},
    {"Smooth1", 7, {3, 0x01, 0x05, 0x02, 0x05, 0x03, 0x01}},
    {"Smooth2", 7, {3, 0x01, 0x03, 0x02, 0x03, 0x03, 0x01}},
};
constexpr BytesRow kBlackOverprint[] = {{"True", 3, {1, 0x01, 0x01}},
                                        {"False", 3, {1, 0x01, 0x00}}};
// Only "Mode2" has a row. The same option also feeds special_print_mode through kByteSettings,
// under a different capability bit.
constexpr BytesRow kSpecialMode2[] = {{"Mode2", 3, {1, 1, 7}}};
// "False" is an empty list, a single count byte of 0. That is still a value, unlike the nullopt
// that an unknown setting gives.
constexpr BytesRow kSpecialAdjustment[] = {
    {"False", 1, {0}}, {"Settings1", 3, {1, 0x00, 0x01}}, {"Settings2", 3, {1, 0x00, 0x03}}};
constexpr BytesRow kImageSpecial[] = {{"Off", 3, {0x01, 0x00, 0x01}},
                                      {"Level1", 3, {0x01, 0x01, 0x01}},
                                      {"Level2", 3, {0x01, 0x01, 0x64}}};
// Raw bytes, not a pair list: the leading 3 is followed by only two bytes.
constexpr BytesRow kColorTonerVolume[] = {{"Off", 3, {0x03, 0x01, 0x66}},
                                          {"Level1", 3, {0x03, 0x01, 0x67}},
                                          {"Level2", 3, {0x03, 0x01, 0x68}}};
// Both bytes are the level plus 4, so "-3" gives 1, 1, "0" gives 4, 4 and "3" gives 7, 7.
constexpr BytesRow kSharpness[] = {{"-3", 2, {1, 1}}, {"-2", 2, {2, 2}}, {"-1", 2, {3, 3}},
                                   {"0", 2, {4, 4}},  {"1", 2, {5, 5}},  {"2", 2, {6, 6}},
                                   {"3", 2, {7, 7}}};

// Copies exactly `length` bytes of the matching row. nullopt covers both an absent option and an
// unknown value, so the caller's field is left without a value in either case.
std::optional<Bytes> bytes_of(std::span<const BytesRow> rows,
                              const std::optional<std::string> &value) {
  if (!value) return std::nullopt;
  for (const BytesRow &row : rows)
    if (equals_nocase(row.key, *value)) return Bytes(row.bytes, row.bytes + row.length);
  return std::nullopt;
}

// A table chosen by a table-number option; values outside the family use table 0.
template <std::size_t N>
std::span<const BytesRow> table_of(const std::span<const BytesRow> (&family)[N],
                                   const option_list *opts, const char *option) {
  // The index is signed, so a negative number is caught by the range check before it is used. With
  // a family of two, QXTblSubstitute 2 or -1 falls back to table 0.
  long index = option_decimal(opts, option, 0);
  return (index >= 0 && index < static_cast<long>(N)) ? family[index] : family[0];
}

// ---------------------------------------------------------------------------
// Colour profiles (attribute 2251) and the output profile (2252).

struct ProfileRow {
  const char *key;
  // The text that is sent, which can differ from the option value: "Off" is sent as "None".
  const char *name;
};

constexpr ProfileRow kRgbProfiles0[] = {
    {"sRGBv1.31(Morvek)", "sRGB v1.31 (Morvek)"},
    {"HDTVgamma1.5", "Morvek HDTV gamma 1.5 Monitor"},
    {"HDTVgamma1.8", "Morvek HDTV gamma 1.8 Monitor"},
    {"HDTVgamma2.4", "Morvek HDTV gamma 2.4 Monitor"},
    {"Off", "None"},
};
// Holds the table 0 names and adds sRGB v1.20, v3.0 and gamma 2.1. When table 0 is active, those
// three find no row and the RGB entry is left out.
constexpr ProfileRow kRgbProfiles1[] = {
    {"sRGBv1.31(Morvek)", "sRGB v1.31 (Morvek)"},
    {"sRGBv1.20(Morvek)", "sRGB v1.20 (Morvek)"},
    {"sRGBv3.0(Morvek)", "sRGB v3.0 (Morvek)"},
    {"HDTVgamma1.5", "Morvek HDTV gamma 1.5 Monitor"},
    {"HDTVgamma1.8", "Morvek HDTV gamma 1.8 Monitor"},
    {"HDTVgamma2.1", "Morvek HDTV gamma 2.1 Monitor"},
    {"HDTVgamma2.4", "Morvek HDTV gamma 2.4 Monitor"},
    {"Off", "None"},
};
constexpr ProfileRow kCmykProfiles[] = {
    {"EuroStandardV1.00", "Euro Standard v1.00 (Morvek)"},
    {"JapanColor", "JapanColor(Morvek)"},
    {"USWebCoatedV1.00", "U.S. Web Coated v1.00 (Morvek)"},
    {"Off", "None"},
};
constexpr ProfileRow kGrayProfiles[] = {{"True", "Default"}, {"False", "None"}};

// Output profiles by device-model profile name. One pair of tables serves
// QXTblSubstitute 0 (and values without a pair of their own), one pair
// QXTblSubstitute 1; bit 6 of model_method picks the second table of a pair.
constexpr ProfileRow kOutputProfiles0a[] = {
    {"Normal", "Normal"}, {"Photo", "Photo"}, {"TR_Normal", "TR Normal"}, {"TR_Photo", "TR Photo"}};
// "Vivid" exists only in the second table of each pair, so it needs bit 6 of model_method; without
// the bit it gives no output profile.
constexpr ProfileRow kOutputProfiles0b[] = {{"Normal", "Normal v2"},
                                            {"Photo", "Photo v2"},
                                            {"TR_Normal", "TR Normal v2"},
                                            {"TR_Photo", "TR Photo v2"},
                                            {"Vivid", "Vivid v2"}};
constexpr ProfileRow kOutputProfiles1a[] = {{"Normal", "Normal"}, {"Photo", "Photo"}};
constexpr ProfileRow kOutputProfiles1b[] = {
    {"Normal", "Normal v2"}, {"Photo", "Photo v2"}, {"Vivid", "Vivid v2"}};

// The id sets follow the same split as the substitute tables: id 4 alone for table 0, ids 1 to 3
// for table 1. Their size becomes the item count.
constexpr uint8_t kSingleItemIds[] = {4};
constexpr uint8_t kTripleItemIds[] = {1, 2, 3};

enum : uint8_t { PROFILE_RGB = 1, PROFILE_CMYK = 2, PROFILE_GRAY = 3 };

// The result points into a constant table, so it stays valid after the call; null means absent or
// unknown.
const ProfileRow *profile_row(std::span<const ProfileRow> rows,
                              const std::optional<std::string> &value) {
  if (!value) return nullptr;
  for (const ProfileRow &row : rows)
    if (equals_nocase(row.key, *value)) return &row;
  return nullptr;
}

// Profile items: u8 id, u32 0, u8 n and the name, once per id.
void put_profile_items(Bytes &out, const char *name, std::span<const uint8_t> ids) {
  std::string_view text(name);
  // A count byte comes before the items. "Photo" with the single id 4 becomes 1, 4, four zero
  // bytes, 5 and the five letters, 12 bytes in all.
  put_u8(out, static_cast<uint32_t>(ids.size()));
  for (uint8_t id : ids) {
    put_u8(out, id);
    put_u32(out, 0);
    // The length has one byte, so a new table name must stay within 255 characters.
    put_u8(out, static_cast<uint32_t>(text.size()));
    put_bytes(out, text);
  }
}

std::optional<Bytes> profiles_value(const option_list *opts) {
  // Only the exact value 1 selects table 1. This agrees with table_of, where other numbers also
  // end at table 0, so profiles and pair lists of one job use the same ids.
  const bool table1 = option_decimal(opts, "QXTblSubstitute", 0) == 1;
  auto rgb_value = option_value(opts, "QXRGBSourceProfile");
  // The fallback applies only when QXRGBSourceProfile is absent. If it is present but unknown, the
  // monitor profile is not tried and the RGB entry is dropped.
  if (!rgb_value) rgb_value = option_value(opts, "QXMonitorProfile");
  struct Entry {
    uint8_t kind;
    const ProfileRow *row;
    std::span<const uint8_t> ids;
  };
  // The array order is the order of entries in the value: RGB, CMYK, grey. Only RGB switches ids
  // with the table; the other two keep id 4.
  const Entry entries[] = {
      {PROFILE_RGB,
       profile_row(table1 ? std::span<const ProfileRow>(kRgbProfiles1) : kRgbProfiles0, rgb_value),
       table1 ? std::span<const uint8_t>(kTripleItemIds) : kSingleItemIds},
      {PROFILE_CMYK, profile_row(kCmykProfiles, option_value(opts, "QXCMYKSimulationProfile")),
       kSingleItemIds},
      {PROFILE_GRAY, profile_row(kGrayProfiles, option_value(opts, "QXUseGrayScaleProfile")),
       kSingleItemIds},
  };
  // Entries are collected apart because the count stands in front of them and is known only once
  // the empty ones have been skipped.
  Bytes list;
  uint32_t count = 0;
  for (const Entry &e : entries) {
    if (e.row == nullptr) continue;
    put_u8(list, e.kind);
    put_profile_items(list, e.row->name, e.ids);
    ++count;
  }
  // With no usable profile there is no value at all, rather than a list with count 0.
  if (count == 0) return std::nullopt;
  Bytes value;
  // With only QXCMYKSimulationProfile set to "Off", the value is 1, 2, 1, 4, four zero bytes, 4
  // and "None": entry count, kind, item count, id, filler, length, name.
  put_u8(value, count);
  put_bytes(value, list);
  return value;
}

std::optional<Bytes> output_profile_value(const option_list *opts, const job_params &params) {
  const bool table1 = option_decimal(opts, "QXTblSubstitute", 0) == 1;
  const bool second = (params.model_method & 0x40) != 0;
  // The explicit span in each inner choice is needed because the tables are arrays of different
  // sizes and the two branches must have a common type.
  std::span<const ProfileRow> rows =
      table1 ? (second ? std::span<const ProfileRow>(kOutputProfiles1b) : kOutputProfiles1a)
             : (second ? std::span<const ProfileRow>(kOutputProfiles0b) : kOutputProfiles0a);
  const ProfileRow *row = profile_row(rows, option_value(opts, "QXOutputProfile"));
  if (row == nullptr) return std::nullopt;
  Bytes value;
  // Starts directly with the item count; unlike profiles_value there is no entry count and no kind
  // byte.
  put_profile_items(value, row->name,
                    table1 ? std::span<const uint8_t>(kTripleItemIds) : kSingleItemIds);
  return value;
}

// ---------------------------------------------------------------------------

std::optional<Bytes> halftone_value(const option_list *opts, const job_params &params) {
  auto halftone = option_value(opts, "QXHalftone");
  std::optional<Bytes> value;
  // Bit 14 gates only the table chosen by QXTblHalftone. The generic data file below is honoured
  // without it.
  if ((params.model_method & 0x4000) != 0)
    value = bytes_of(table_of(kHalftoneTables, opts, "QXTblHalftone"), halftone);
  // A generic halftone data file on the device always uses the third table.
  if (option_value(opts, "QXGenericDatName")) value = bytes_of(kHalftone2, halftone);
  return value;
}

// Pure black for CMYK and RGB data: the row's two pairs carry the two switches.
std::optional<Bytes> pure_black_value(const option_list *opts) {
  auto cmyk = option_value(opts, "QXPureBlackProcess");
  auto rgb = option_value(opts, "QXRGBPureBlackProcess");
  // One value carries both switches, so it is built only when both options are given.
  if (!cmyk || !rgb) return std::nullopt;
  if (!equals_nocase(*cmyk, "True") && !equals_nocase(*cmyk, "False")) return std::nullopt;
  // The pair with id 1 holds the RGB switch and the pair with id 2 the CMYK switch, with 2 for on
  // and 1 for off. CMYK "True" and RGB "False" give 2, 1, 1, 2, 2.
  return Bytes{2, 0x01, static_cast<uint8_t>(equals_nocase(*rgb, "True") ? 2 : 1), 0x02,
               static_cast<uint8_t>(equals_nocase(*cmyk, "True") ? 2 : 1)};
}

// The print start position in tenths of a millimetre.
PrintPosition print_position_value(const option_list *opts) {
  PrintPosition pos;
  // For any type but 1 the default position is returned. The caller still stores it, so the field
  // then has a value.
  if (option_decimal(opts, "QXShiftStartPrintPosType", 0) != 1) return pos;
  const double min = option_float(opts, "QXShiftPositionMin", -50);
  const double max = option_float(opts, "QXShiftPositionMax", 50);
  const bool us = option_is(opts, "QXUSType", "True");
  auto tenths = [&](const char *option, double sign) -> int32_t {
    double v = option_float(opts, option, 0);
    // With QXUSType, an offset slightly past a limit is pulled back to it: at a maximum of 50,
    // 50.5 becomes 50 and then 500 tenths. This must come before the range check, which would turn
    // it into 0.
    if (us && v > max && v <= 50.8) v = max;
    if (us && v < min && v >= -50.8) v = min;
    // Outside the limits the shift is dropped to 0, not clamped; 51 gives 0 with or without
    // QXUSType.
    if (v < min || v > max) return 0;
    return truncate_through_float(v * 10 * sign);
  };
  pos.a = tenths("QXShiftFrShortEdge", 1);
  // Long edge shifts change sign and short edge shifts keep it, on both sides: 3 mm on the front
  // long edge becomes -30.
  pos.b = tenths("QXShiftFrLongEdge", -1);
  pos.c = tenths("QXShiftBkShortEdge", 1);
  pos.d = tenths("QXShiftBkLongEdge", -1);
  return pos;
}

}  // namespace

void image_settings_evaluate(const option_list *opts, const job_params &params, PrintQuality *pq) {
  PrintQuality &q = *pq;
  // A fresh record supplies the reset value of spot_color, where 0 already means "False".
  const PrintQuality defaults;

  // Each field is written on every pass, also when its gate is closed, so no code from an earlier
  // evaluation survives.
  for (const ByteSetting &s : kByteSettings)
    q.*s.field =
        gate_open(s.gate, s.mask, params) ? code_of(s.rows, option_value(opts, s.option)) : 0;

  q.halftone = halftone_value(opts, params);
  q.pure_black = pure_black_value(opts);

  auto substitute = option_value(opts, "QXBlackSubstitute");
  // QXPureBlackText stands in only when QXBlackSubstitute is absent. It has a second role below,
  // as the condition for black overprint.
  if (!substitute) substitute = option_value(opts, "QXPureBlackText");
  q.black_substitute = bytes_of(table_of(kSubstituteTables, opts, "QXTblSubstitute"), substitute);

  q.rgb_matching.reset();
  // Bit 1 of model_method2 suppresses this field. The same bit makes job_identity_evaluate fill
  // `matching` from QXMatchingMethod, so the method travels with the job instead of the page.
  if ((params.model_method2 & 0x2) == 0) {
    auto matching = option_value(opts, "QXRGBMatchingMethod");
    if (!matching) matching = option_value(opts, "QXMatchingMethod");
    q.rgb_matching = bytes_of(table_of(kRgbMatchingTables, opts, "QXTblSubstitute"), matching);
  }

  // The mere presence of a monitor profile gives mode 6 and takes precedence over
  // QXColorMatchingMode.
  if (option_value(opts, "QXMonitorProfile"))
    q.color_matching_mode = 6;
  else
    q.color_matching_mode = option_is(opts, "QXColorMatchingMode", "True") ? 4 : 0;

  q.profiles = profiles_value(opts);
  q.output_profile = output_profile_value(opts, params);

  q.black_overprint.reset();
  // Overprint depends on pure black text being "True"; otherwise the reset above leaves it without
  // a value.
  if (option_is(opts, "QXPureBlackText", "True"))
    q.black_overprint = bytes_of(kBlackOverprint, option_value(opts, "QXBlackOverprint"));

  q.special_mode2.reset();
  // Tests execute_method, not model_method as the byte setting for the same option does, so either
  // field can be filled without the other.
  if ((params.execute_method & 0x2) != 0)
    q.special_mode2 = bytes_of(kSpecialMode2, option_value(opts, "QXSpecialPrintMode"));
  q.special_adjustment =
      bytes_of(kSpecialAdjustment, option_value(opts, "QXSpecialPrintAdjustment"));
  q.image_special = bytes_of(kImageSpecial, option_value(opts, "QXImageSpecialProcess"));
  q.gradation_smoothing = bytes_of(table_of(kGradationTables, opts, "QXTblSubstitute"),
                                   option_value(opts, "QXGradationSmoothing"));
  q.advanced_smoothing = bytes_of(kAdvancedSmoothing, option_value(opts, "QXAdvancedSmoothing"));
  // Media code 4 is the only one that takes this mode, and `media` is read, not set, here. It has
  // to be in the record before this function runs.
  q.ohp_mode = q.media == 4 ? code_of(kOhpMode, option_value(opts, "QXOHPPrintMode")) : 0;

  auto spot = option_value(opts, "QXSpotColorMatching");
  // Absent and unknown values keep the default; only a matching row overrides it, including
  // "False" with its 0.
  q.spot_color = defaults.spot_color;
  if (spot)
    for (const CodeRow &row : kSpotColor)
      if (equals_nocase(row.key, *spot)) q.spot_color = row.code;

  q.sharpness = bytes_of(kSharpness, option_value(opts, "QXSharpness"));
  q.color_toner_volume =
      bytes_of(kColorTonerVolume, option_value(opts, "QXColorTonerVolumeAdjustment"));
  q.color_device = option_is(opts, "ColorDevice", "true") ? 1 : 0;

  // Left without a value unless shifting is switched on. Once it is on, a value is stored even if
  // all four shifts are 0.
  q.print_position.reset();
  if (option_is(opts, "QXShiftStartPrintPosition", "True"))
    q.print_position = print_position_value(opts);
}

}  // namespace telv::module
