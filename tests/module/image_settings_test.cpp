// Image and colour processing settings: every table, the capability gates,
// and the settings computed from several options.
#include <gtest/gtest.h>

#include <sstream>

#include "ext_test_util.h"
#include "module/image-settings.h"

namespace telv::module {
namespace {

using test::hex;

// Every image-processing field that is set, as "name=hex" joined by "; ".
std::string describe(const PrintQuality &q) {
  // Options that hold a value are printed even if that value is zero. Plain bytes are printed only
  // when nonzero, so a byte setting that evaluates to 0 looks the same as one never set.
  std::ostringstream out;
  auto opt = [&](const char *name, const std::optional<Bytes> &v) {
    if (v) out << name << "=" << hex(*v) << "; ";
  };
  auto byte = [&](const char *name, uint8_t v) {
    if (v != 0) out << name << "=" << hex({v}) << "; ";
  };
  opt("halftone", q.halftone);
  opt("pure_black", q.pure_black);
  opt("black_substitute", q.black_substitute);
  opt("rgb_matching", q.rgb_matching);
  byte("color_matching_mode", q.color_matching_mode);
  opt("profiles", q.profiles);
  opt("output_profile", q.output_profile);
  opt("black_overprint", q.black_overprint);
  byte("special_print_mode", q.special_print_mode);
  byte("special_smooth", q.special_smooth);
  opt("special_mode2", q.special_mode2);
  opt("special_adjustment", q.special_adjustment);
  opt("image_special", q.image_special);
  byte("image_refinement", q.image_refinement);
  byte("line_refinement", q.line_refinement);
  opt("gradation_smoothing", q.gradation_smoothing);
  opt("advanced_smoothing", q.advanced_smoothing);
  byte("ohp_mode", q.ohp_mode);
  // Zero is a real setting here, written for QXSpotColorMatching=False, so 0xFF marks the unset
  // state instead.
  if (q.spot_color != 0xFF) out << "spot_color=" << hex({q.spot_color}) << "; ";
  opt("sharpness", q.sharpness);
  byte("image_compression", q.image_compression);
  byte("line_control", q.line_control);
  byte("toner_volume", q.toner_volume);
  byte("toner_density", q.toner_density);
  byte("hyper_sharpness", q.hyper_sharpness);
  byte("width_adjustment", q.width_adjustment);
  byte("optimize_image_comp", q.optimize_image_comp);
  opt("color_toner_volume", q.color_toner_volume);
  byte("barcode_mode", q.barcode_mode);
  byte("color_device", q.color_device);
  byte("print_grade", q.print_grade);
  // Four zeros are a valid position and differ from having none, which is why presence is tested
  // and not the numbers.
  if (q.print_position)
    out << "print_position=" << q.print_position->a << "," << q.print_position->b << ","
        << q.print_position->c << "," << q.print_position->d << "; ";
  std::string s = out.str();
  // Drops the last separator. The size check matters when nothing is set, as subtracting 2 from an
  // empty string's size would wrap around to a huge length.
  if (s.size() >= 2) s.resize(s.size() - 2);
  return s;
}

// One table line, filled by position. Three integers and a byte stand side by side, so a swapped
// pair would still compile and only change what is tested.
struct Case {
  std::vector<std::pair<const char *, const char *>> options;
  int32_t mm;
  int32_t mm2;
  // Becomes execute_method. Bit 0x2 is what adds special_mode2 to a special print mode in the
  // tables below.
  int32_t em;
  // Stored in the PrintQuality before evaluation, unlike the other inputs, which travel in the
  // options or in job_params.
  uint8_t media;
  std::string expected;
};

// Builds everything anew for each call, so no setting can leak from one case to the next. Reuse of
// a PrintQuality is tested separately at the end.
std::string evaluate(const Case &c) {
  option_list *head = nullptr;
  for (const auto &[k, v] : c.options) option_list_add(&head, k, v, 0);
  test::Options opts(head);
  job_params p{};
  p.model_method = c.mm;
  p.model_method2 = c.mm2;
  p.execute_method = c.em;
  PrintQuality q;
  // Has to precede the evaluation, which reads it: QXOHPPrintMode=Reflective gives ohp_mode=02
  // with media 4 and nothing with media 3.
  q.media = c.media;
  image_settings_evaluate(opts.get(), p, &q);
  return describe(q);
}

// Continues after a mismatch, so one run reports every failing line. The options are repeated in
// the message because the cases have no names.
void run(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    std::string what;
    for (const auto &[k, v] : c.options) what += std::string(k) + "=" + v + " ";
    EXPECT_EQ(evaluate(c), c.expected)
        << what << "mm=" << std::hex << c.mm << " mm2=" << c.mm2 << " em=" << c.em;
  }
}

// A halftone needs either model_method 0x4000 or a QXGenericDatName, and the second changes which
// names are accepted: colortone works with it, pattern1 does not even when the bit is set too. The
// first byte counts the pairs that follow, so 02 04 01 0e 01 holds the pairs 04 01 and 0e 01.
// QXTblHalftone=1 switches to the pairs numbered 01, 02 and 03.
TEST(ImageSettings, Halftone) {
  run({
      {{{"QXHalftone", "pattern1"}}, 0, 0, 0, 0, ""},
      {{{"QXHalftone", "resolution"}}, 0x4000, 0, 0, 0, "halftone=02 04 01 0e 01"},
      {{{"QXHalftone", "Pattern1"}},
       0x4000,
       0,
       0,
       0,
       "halftone=06 01 05 02 05 03 01 0b 05 0c 05 0d 01"},
      {{{"QXHalftone", "pattern7"}},
       0x4000,
       0,
       0,
       0,
       "halftone=06 01 05 02 01 03 02 0b 05 0c 01 0d 02"},
      {{{"QXHalftone", "errdiffusion"}, {"QXTblHalftone", "9"}},
       0x4000,
       0,
       0,
       0,
       "halftone=02 04 05 0e 05"},
      {{{"QXHalftone", "hiresolution"}, {"QXTblHalftone", "1"}},
       0x4000,
       0,
       0,
       0,
       "halftone=03 01 04 02 04 03 04"},
      {{{"QXHalftone", "pattern6"}, {"QXTblHalftone", "1"}},
       0x4000,
       0,
       0,
       0,
       "halftone=03 01 04 02 04 03 02"},
      {{{"QXHalftone", "colortone"}, {"QXGenericDatName", "x.dat"}},
       0,
       0,
       0,
       0,
       "halftone=06 01 03 02 03 03 03 0b 03 0c 03 0d 03"},
      {{{"QXHalftone", "pattern1"}, {"QXGenericDatName", "x.dat"}}, 0x4000, 0, 0, 0, ""},
  });
}

// Pure black is written only when both of its options are present, since the value holds one pair
// for each. QXBlackOverprint depends on QXPureBlackText: with the text option False, an overprint
// of True is left out and only black_substitute remains.
TEST(ImageSettings, BlackHandling) {
  // QXTblSubstitute=1 spreads one setting over three entries, 01 to 03, where the default table
  // has the single entry 04.
  run({
      {{{"QXPureBlackProcess", "True"}, {"QXRGBPureBlackProcess", "False"}},
       0,
       0,
       0,
       0,
       "pure_black=02 01 01 02 02"},
      {{{"QXPureBlackProcess", "false"}, {"QXRGBPureBlackProcess", "true"}},
       0,
       0,
       0,
       0,
       "pure_black=02 01 02 02 01"},
      {{{"QXPureBlackProcess", "True"}}, 0, 0, 0, 0, ""},
      {{{"QXBlackSubstitute", "True"}}, 0, 0, 0, 0, "black_substitute=01 04 01"},
      {{{"QXBlackSubstitute", "False"}, {"QXTblSubstitute", "1"}},
       0,
       0,
       0,
       0,
       "black_substitute=03 01 00 02 00 03 00"},
      {{{"QXPureBlackText", "True"}, {"QXBlackOverprint", "False"}},
       0,
       0,
       0,
       0,
       "black_substitute=01 04 01; black_overprint=01 01 00"},
      {{{"QXPureBlackText", "False"}, {"QXBlackOverprint", "True"}},
       0,
       0,
       0,
       0,
       "black_substitute=01 04 00"},
  });
}

// The more specific option wins: QXRGBMatchingMethod gives 04 although QXMatchingMethod asks for
// 02, and QXRGBSourceProfile=Off replaces the monitor profile. Model_method2 0x2 suppresses the
// matching method entirely. A profile name missing from the selected table is ignored.
TEST(ImageSettings, ColourMatchingAndProfiles) {
  // The profile name in ASCII, with two spaces that the option text lacks. Its 19 bytes match the
  // length 13 (hex) in front of it, so the two must change together.
  const std::string srgb = "73 52 47 42 20 76 31 2e 33 31 20 28 4d 6f 72 76 65 6b 29";
  // Names are translated before they are written. Off is sent as the four letters None, and Vivid,
  // accepted only with model_method 0x40, is sent as the eight characters "Vivid v2".
  run({
      {{{"QXMatchingMethod", "Perceptual"}}, 0, 0, 0, 0, "rgb_matching=01 04 02"},
      {{{"QXRGBMatchingMethod", "Colorimetric"}, {"QXMatchingMethod", "Perceptual"}},
       0,
       0,
       0,
       0,
       "rgb_matching=01 04 04"},
      {{{"QXMatchingMethod", "Vividphoto"}, {"QXTblSubstitute", "1"}},
       0,
       0,
       0,
       0,
       "rgb_matching=03 01 03 02 03 03 03"},
      {{{"QXMatchingMethod", "Perceptual"}}, 0, 0x2, 0, 0, ""},
      {{{"QXColorMatchingMode", "True"}}, 0, 0, 0, 0, "color_matching_mode=04"},
      {{{"QXMonitorProfile", "sRGBv1.31(Morvek)"}, {"QXColorMatchingMode", "True"}},
       0,
       0,
       0,
       0,
       "color_matching_mode=06; profiles=01 01 01 04 00 00 00 00 13 " + srgb},
      {{{"QXRGBSourceProfile", "Off"}, {"QXMonitorProfile", "HDTVgamma1.5"}},
       0,
       0,
       0,
       0,
       "color_matching_mode=06; profiles=01 01 01 04 00 00 00 00 04 4e 6f 6e 65"},
      {{{"QXRGBSourceProfile", "off"}, {"QXTblSubstitute", "1"}},
       0,
       0,
       0,
       0,
       "profiles=01 01 03 01 00 00 00 00 04 4e 6f 6e 65 02 00 00 00 00 04 4e 6f 6e 65 03 00 00 "
       "00 00 04 4e 6f 6e 65"},
      {{{"QXCMYKSimulationProfile", "Off"}, {"QXUseGrayScaleProfile", "True"}},
       0,
       0,
       0,
       0,
       "profiles=02 02 01 04 00 00 00 00 04 4e 6f 6e 65 03 01 04 00 00 00 00 07 44 65 66 61 75 "
       "6c 74"},
      {{{"QXRGBSourceProfile", "HDTVgamma2.1"}}, 0, 0, 0, 0, ""},  // only in table 1
      {{{"QXOutputProfile", "Normal"}},
       0,
       0,
       0,
       0,
       "output_profile=01 04 00 00 00 00 06 4e 6f 72 6d 61 6c"},
      {{{"QXOutputProfile", "Vivid"}}, 0, 0, 0, 0, ""},
      {{{"QXOutputProfile", "Vivid"}},
       0x40,
       0,
       0,
       0,
       "output_profile=01 04 00 00 00 00 08 56 69 76 69 64 20 76 32"},
  });
}

// Gates work in both directions. Bits 0x8000 and 0x20000 enable special print mode and special
// smoothing, while 0x1000000 and 0x200000 turn off toner volume and toner density, which are
// otherwise available. A blocked option leaves its field unset without any error.
TEST(ImageSettings, SingleByteTablesAndTheirGates) {
  // Switching a feature off explicitly can give ff, as for QXSpecialPrintMode=False. That keeps it
  // apart from 0, which means unset. For spot colour, None and unknown words leave the field
  // unset, while False sets 00.
  run({
      {{{"QXSpecialPrintMode", "Mode3"}}, 0, 0, 0, 0, ""},
      {{{"QXSpecialPrintMode", "Mode3"}}, 0x8000, 0, 0, 0, "special_print_mode=03"},
      {{{"QXSpecialPrintMode", "False"}}, 0x8000, 0, 0, 0, "special_print_mode=ff"},
      {{{"QXSpecialPrintMode", "Mode2"}},
       0x8000,
       0,
       0x2,
       0,
       "special_print_mode=02; special_mode2=01 01 07"},
      {{{"QXSpecialSmooth", "Mode6"}}, 0x20000, 0, 0, 0, "special_smooth=06"},
      {{{"QXSpecialSmooth", "None"}}, 0x20000, 0, 0, 0, "special_smooth=ff"},
      {{{"QXImageRefinement", "True"}, {"QXLineRefinement", "True"}},
       0,
       0,
       0,
       0,
       "image_refinement=02; line_refinement=01"},
      {{{"QXImageCompression", "Speed"}, {"QXLineControl", "Gradation"}},
       0,
       0,
       0,
       0,
       "image_compression=07; line_control=03"},
      {{{"QXTonerVolumeAdjustment", "Text"}}, 0, 0, 0, 0, "toner_volume=04"},
      {{{"QXTonerVolumeAdjustment", "Text"}}, 0x1000000, 0, 0, 0, ""},
      {{{"QXTonerDensity", "9"}}, 0, 0, 0, 0, "toner_density=32"},
      {{{"QXTonerDensity", "17"}}, 0, 0, 0, 0, "toner_density=64"},
      {{{"QXTonerDensity", "7"}}, 0, 0, 0, 0, "toner_density=26"},
      {{{"QXTonerDensity", "9"}}, 0x200000, 0, 0, 0, ""},
      {{{"QXHyperSharpness", "Middle"}}, 0, 0, 0, 0, "hyper_sharpness=04"},
      {{{"QXHyperSharpness", "-1"}}, 0, 0, 0, 0, "hyper_sharpness=02"},
      {{{"QXWidthAdjustment", "On"}, {"QXOptimizeImageComp", "None"}},
       0x30000000,
       0,
       0,
       0,
       "width_adjustment=01; optimize_image_comp=ff"},
      {{{"QXWidthAdjustment", "On"}, {"QXOptimizeImageComp", "Off"}}, 0, 0, 0, 0, ""},
      {{{"QXBarCodeMode", "Mode4"}}, 0, 0x100, 0, 0, "barcode_mode=04"},
      {{{"QXBarCodeMode", "Mode4"}}, 0, 0, 0, 0, ""},
      {{{"QXPrintGrade", "High"}, {"ColorDevice", "TRUE"}},
       0,
       0,
       0,
       0,
       "color_device=01; print_grade=12"},
      {{{"QXOHPPrintMode", "Reflective"}}, 0, 0, 0, 4, "ohp_mode=02"},
      {{{"QXOHPPrintMode", "Reflective"}}, 0, 0, 0, 3, ""},
      {{{"QXSpotColorMatching", "None"}}, 0, 0, 0, 0, ""},
      {{{"QXSpotColorMatching", "False"}}, 0, 0, 0, 0, "spot_color=00"},
      {{{"QXSpotColorMatching", "True"}}, 0, 0, 0, 0, "spot_color=01"},
      {{{"QXSpotColorMatching", "maybe"}}, 0, 0, 0, 0, ""},
  });
}

// False can still produce a value: QXSpecialPrintAdjustment=False writes the single byte 00, which
// shows up because the field is optional and not a plain byte.
TEST(ImageSettings, ByteRunTables) {
  // Smoothing values start with the number of pairs: 03 01 01 02 03 03 01 holds three, and table 1
  // shortens the list to two. Sharpness repeats one byte, and the two ends checked here, -3 and 3,
  // give 01 and 07.
  run({
      {{{"QXSpecialPrintAdjustment", "False"}}, 0, 0, 0, 0, "special_adjustment=00"},
      {{{"QXSpecialPrintAdjustment", "Settings2"}}, 0, 0, 0, 0, "special_adjustment=01 00 03"},
      {{{"QXImageSpecialProcess", "Level2"}}, 0, 0, 0, 0, "image_special=01 01 64"},
      {{{"QXGradationSmoothing", "Smooth1"}},
       0,
       0,
       0,
       0,
       "gradation_smoothing=03 01 01 02 03 03 01"},
      {{{"QXGradationSmoothing", "Smooth2"}, {"QXTblSubstitute", "1"}},
       0,
       0,
       0,
       0,
       "gradation_smoothing=02 01 01 02 05"},
      {{{"QXAdvancedSmoothing", "Smooth1"}}, 0, 0, 0, 0, "advanced_smoothing=03 01 05 02 05 03 01"},
      {{{"QXSharpness", "-3"}}, 0, 0, 0, 0, "sharpness=01 01"},
      {{{"QXSharpness", "3"}}, 0, 0, 0, 0, "sharpness=07 07"},
      {{{"QXColorTonerVolumeAdjustment", "Level1"}}, 0, 0, 0, 0, "color_toner_volume=03 01 67"},
  });
}

// Positions are in tenths, and only type 1 reads the edge options here; an absent type or type 2
// gives four zeros. The long edge changes sign, so -2 becomes 20, while the short edge keeps it,
// so 1.5 becomes 15.
TEST(ImageSettings, PrintStartPosition) {
  // A value beyond the limit normally becomes 0, as 60 does, and as 12 does against a maximum of
  // 10. With QXUSType, 50.8 and -50.5 are pulled back to 500 and -500, but -50.9 is too far out
  // and still gives 0.
  run({
      {{{"QXShiftStartPrintPosition", "True"}}, 0, 0, 0, 0, "print_position=0,0,0,0"},
      {{{"QXShiftStartPrintPosition", "False"}, {"QXShiftStartPrintPosType", "1"}}, 0, 0, 0, 0, ""},
      {{{"QXShiftStartPrintPosition", "True"},
        {"QXShiftStartPrintPosType", "1"},
        {"QXShiftFrShortEdge", "1.5"},
        {"QXShiftFrLongEdge", "-2"},
        {"QXShiftBkShortEdge", "2.3"},
        {"QXShiftBkLongEdge", "60"}},
       0,
       0,
       0,
       0,
       "print_position=15,20,23,0"},
      {{{"QXShiftStartPrintPosition", "True"},
        {"QXShiftStartPrintPosType", "2"},
        {"QXShiftFrShortEdge", "1.5"}},
       0,
       0,
       0,
       0,
       "print_position=0,0,0,0"},
      // US devices clamp values just outside the limits.
      {{{"QXShiftStartPrintPosition", "True"},
        {"QXShiftStartPrintPosType", "1"},
        {"QXUSType", "True"},
        {"QXShiftFrShortEdge", "50.8"},
        {"QXShiftFrLongEdge", "-50.9"},
        {"QXShiftBkShortEdge", "-50.5"}},
       0,
       0,
       0,
       0,
       "print_position=500,0,-500,0"},
      {{{"QXShiftStartPrintPosition", "True"},
        {"QXShiftStartPrintPosType", "1"},
        {"QXShiftPositionMax", "10"},
        {"QXShiftFrShortEdge", "12"}},
       0,
       0,
       0,
       0,
       "print_position=0,0,0,0"},
  });
}

// Numbers in option texts that no device would send still give defined
// positions: NaN counts as 0 and huge values saturate.
TEST(ImageSettings, PrintStartPositionFromUnreasonableNumbers) {
  // The limits are widened to 1e30 so that the huge values are not rejected first. On the short
  // edge 1e20 saturates at 2147483520, the largest single-precision value below 2^31. The long
  // edge is negated first and ends at -2147483648, which single precision can hold exactly.
  run({
      {{{"QXShiftStartPrintPosition", "True"},
        {"QXShiftStartPrintPosType", "1"},
        {"QXShiftPositionMin", "-1e30"},
        {"QXShiftPositionMax", "1e30"},
        {"QXShiftFrShortEdge", "1e20"},
        {"QXShiftFrLongEdge", "1e20"},
        {"QXShiftBkShortEdge", "nan"},
        {"QXShiftBkLongEdge", "-nan"}},
       0,
       0,
       0,
       0,
       "print_position=2147483520,-2147483648,0,0"},
  });
}

// Guards callers that evaluate twice into the same PrintQuality: a setting whose option is gone
// has to return to its unset state.
TEST(ImageSettings, NothingRemainsFromAnEarlierEvaluation) {
  // The options cover different unset states: zero for toner density, 0xFF for spot colour and an
  // empty optional for the print position.
  auto full = test::make_options({{"QXMonitorProfile", "Off"},
                                  {"QXTonerDensity", "3"},
                                  {"QXShiftStartPrintPosition", "True"},
                                  {"QXSpotColorMatching", "True"}});
  auto empty = test::make_options({});
  job_params p{};
  // Shared by both evaluations on purpose; a new object for the second one would make the test
  // pass without any resetting.
  PrintQuality q;
  image_settings_evaluate(full.get(), p, &q);
  // Makes sure that the first evaluation filled something in, as the final check would otherwise
  // prove nothing.
  EXPECT_NE(describe(q), "");
  image_settings_evaluate(empty.get(), p, &q);
  EXPECT_EQ(describe(q), "");
}

}  // namespace
}  // namespace telv::module
