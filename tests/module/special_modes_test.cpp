// Special print modes: each option value with its execute_method bit, and
// the DEVICE_SETTING payloads built from them.
#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "module/special-modes.h"

namespace telv::module {
namespace {

using test::make_options;

// One expected result: with `option` set to `value` and `bit` set in execute_method, exactly one
// output of DeviceSettings is filled. It holds the text `sent`, and for a slot also `name` and
// `code`.
struct ModeCase {
  int32_t bit;
  const char *option;
  const char *value;
  // Index into DeviceSettings::slots. It cannot be worked out from the bit: 0x10 serves slots 4, 5
  // and 12, one for each of its three options. In a row with 0, `name` and `code` are placeholders
  // that the test does not compare.
  std::size_t slot;  // 0: the toner-saving text
  const char *name;
  const char *sent;
  uint16_t code;
};

// One line per row of the special-mode table.
const ModeCase kCases[] = {
    {0x1, "QXTonerSaving", "True", 0, "", "ON", 0},
    {0x1, "QXTonerSaving", "false", 0, "", "OFF", 0},
    {0x2, "QXSpecialPrintMode", "Mode1", 1, "TRANSCRIPTION-MODE", "ON", 0xFF},
    {0x2, "QXSpecialPrintMode", "Mode3", 1, "PRINT-SP-LEVEL", "MODE2", 0xFF},
    {0x2, "QXSpecialPrintMode", "Mode4", 1, "PRINT-SP-LEVEL", "MODE3", 0xFF},
    {0x4, "QXSpecialPrintMode", "Mode1", 2, "PRINT-SP-LEVEL", "MODE1", 0xFF},
    {0x4, "QXSpecialPrintMode", "Mode2", 2, "PRINT-SP-LEVEL", "MODE2", 0xFF},
    {0x4, "QXSpecialPrintMode", "Mode3", 2, "PRINT-SP-LEVEL", "MODE3", 0xFF},
    {0x8, "QXSmallSizeCurl", "True", 3, "SMALL-SIZE-LOWCURL", "ON", 0xFF},
    {0x8, "QXSmallSizeCurl", "False", 3, "SMALL-SIZE-LOWCURL", "OFF", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentA", "Off", 4, "PRINT-SP-LEVEL", "OFF", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentA", "Mode1", 4, "PRINT-SP-LEVEL", "MODE1", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentA", "Mode2", 4, "PRINT-SP-LEVEL", "MODE2", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentA", "Mode3", 4, "PRINT-SP-LEVEL", "MODE3", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentA", "Mode4", 4, "PRINT-SP-LEVEL", "MODE4", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentB", "Off", 5, "PRINT-SP-LEVEL2", "OFF", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentB", "Mode1", 5, "PRINT-SP-LEVEL2", "MODE1", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentB", "Mode2", 5, "PRINT-SP-LEVEL2", "MODE2", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentB", "Mode3", 5, "PRINT-SP-LEVEL2", "MODE3", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentC", "Off", 12, "LOW-SPEED-MODE", "OFF", 0xFF},
    {0x10, "QXSpecialPrintAdjustmentC", "On", 12, "LOW-SPEED-MODE", "ON", 0xFF},
    {0x20, "QXSpecialSmooth", "Mode1", 6, "SPECIAL-SMOOTHING-MODE", "MODE1", 0xFF},
    {0x20, "QXSpecialSmooth", "Mode6", 6, "SPECIAL-SMOOTHING-MODE", "MODE6", 0xFF},
    {0x40, "QXGlossyPlainPaperProc", "False", 7, "PLAIN-PAPER-MODE", "OFF", 0xFF},
    {0x40, "QXGlossyPlainPaperProc", "True", 7, "PLAIN-PAPER-MODE", "MODE1", 0xFF},
    {0x80, "QXPlainPaperCurlCorrect", "Off", 8, "PLAIN-PAPER-MODE", "OFF", 0xFF},
    {0x80, "QXPlainPaperCurlCorrect", "Mode2", 8, "PLAIN-PAPER-MODE", "MODE2", 0xFF},
    {0x400, "QXColorMode", "Auto", 11, "D-SELECT-COLOR-MODE", "AUTO", 0xFF},
    {0x400, "QXColorMode", "color", 11, "D-SELECT-COLOR-MODE", "COLOR", 0xFF},
    {0x400, "QXColorMode", "mono", 11, "D-SELECT-COLOR-MODE", "MONO", 0xFF},
    {0x800, "QXBarCodeMode", "Mode5", 13, "DEVELOPING-BIAS-K", "MODE5", 0xFF},
    {0x800, "QXBarCodeMode", "Off", 13, "DEVELOPING-BIAS-K", "OFF", 0xFF},
    {0x1000, "QXImprovePrintSpeed", "Mode1", 14, "FORM-MODE", "MODE1", 0xFF},
    {0x2000, "QXPreventPostcardFogging", "Off", 15, "POSTCARD-TRANSFER-MODE", "OFF", 0x83},
    {0x2000, "QXPreventPostcardFogging", "Mode2", 15, "POSTCARD-TRANSFER-MODE", "MODE2", 0x83},
};

// Evaluates each row twice, once with its bit alone and once with the other bits. The option list
// holds just the row's own option, so under a shared bit such as 0x10 the two absent options must
// leave their slots empty.
TEST(SpecialModes, EachValueFillsItsSlotOnlyWithItsBit) {
  for (const ModeCase &c : kCases) {
    auto opts = make_options({{c.option, c.value}});
    SCOPED_TRACE(std::string(c.option) + "=" + c.value);
    job_params with{}, without{};
    with.execute_method = c.bit;
    // The mask covers bits 0 to 13, so a row with bit 0x10 is evaluated here with 0x3FEF.
    without.execute_method = 0x3FFF & ~c.bit;
    DeviceSettings s, off;
    special_modes_evaluate(opts.get(), with, &s);
    special_modes_evaluate(opts.get(), without, &off);
    // Counting toner saving together with all slots catches a value that lands in a second place
    // as well, even when the expected slot is right.
    int filled = s.toner_saving ? 1 : 0;
    for (const auto &slot : s.slots) filled += slot ? 1 : 0;
    EXPECT_EQ(filled, 1);
    if (c.slot == 0) {
      ASSERT_TRUE(s.toner_saving);
      EXPECT_EQ(*s.toner_saving, c.sent);
    } else {
      ASSERT_TRUE(s.slots[c.slot]);
      EXPECT_EQ(s.slots[c.slot]->name, c.name);
      EXPECT_EQ(s.slots[c.slot]->value, c.sent);
      EXPECT_EQ(s.slots[c.slot]->code, c.code);
      // Bits that name another option leave this slot empty.
      if (std::string(c.option) != "QXSpecialPrintMode") {
        // QXSpecialPrintMode is left out because it is read under both 0x2 and 0x4. With 0x2
        // cleared, 0x4 still acts on the same value: Mode1 then fills slot 2 instead of slot 1.
        EXPECT_FALSE(off.slots[c.slot]);
      }
    }
    if (c.slot == 0) {
      EXPECT_FALSE(off.toner_saving);
    }
  }
}

// Covers two ways to get no setting: values that have a row but no bit set, then bits whose
// options hold values without a row. Both passes write to the same DeviceSettings, so a slot
// filled wrongly by the first pass would also show in the final loop.
TEST(SpecialModes, UnknownValuesAndNoBitsLeaveEverythingEmpty) {
  auto opts = make_options(
      {{"QXTonerSaving", "True"}, {"QXSpecialPrintMode", "Mode2"}, {"QXColorMode", "sepia"}});
  job_params none{};
  DeviceSettings s;
  special_modes_evaluate(opts.get(), none, &s);
  EXPECT_FALSE(s.toner_saving);
  job_params p{};
  p.execute_method = 0x2 | 0x400;  // Mode2 has no row of bit 1; sepia none of bit 10
  special_modes_evaluate(opts.get(), p, &s);
  for (const auto &slot : s.slots) EXPECT_FALSE(slot);
}

// 0x7 sets 0x1, 0x2 and 0x4 together. The single value Mode1 then has a row under both print-level
// bits, and neither result may replace the other.
TEST(SpecialModes, BothPrintLevelBitsFillTwoSlotsInOrder) {
  auto opts = make_options({{"QXSpecialPrintMode", "Mode1"}, {"QXTonerSaving", "True"}});
  job_params p{};
  p.execute_method = 0x7;
  DeviceSettings s;
  special_modes_evaluate(opts.get(), p, &s);
  ASSERT_TRUE(s.slots[1] && s.slots[2]);
  EXPECT_EQ(s.slots[1]->name + " " + s.slots[1]->value, "TRANSCRIPTION-MODE ON");
  EXPECT_EQ(s.slots[2]->name + " " + s.slots[2]->value, "PRINT-SP-LEVEL MODE1");
  // The builder sends toner saving first, then slots 1 and 2.
  p.dept_id = JOB_PARAMS_NO_DEPT;
  // The chain hands out its bytes in blocks, and a name or value may cross a block boundary. They
  // are joined into one string before searching.
  OutChain chain = build_device_settings(s, p);
  std::vector<uint8_t> bytes;
  for (const auto &block : chain.blocks()) bytes.insert(bytes.end(), block.begin(), block.end());
  std::string text(bytes.begin(), bytes.end());
  // The byte between name and value is the length of the value: 2 for ON, 5 for MODE1. The hex
  // escape ends here because O and M are not hex digits; a value such as AUTO would need a split
  // literal, since its A would be read as part of the escape.
  auto toner = text.find("TONER-SAVING\x02ON");
  auto first = text.find("TRANSCRIPTION-MODE\x02ON");
  auto second = text.find("PRINT-SP-LEVEL\x05MODE1");
  // These checks must come before the comparisons: npos is the largest size_t, so a missing last
  // text would still pass as coming after the others.
  ASSERT_NE(toner, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(toner, first);
  EXPECT_LT(first, second);
}

}  // namespace
}  // namespace telv::module
