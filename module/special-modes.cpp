// Special print modes: option values → DEVICE_SETTING names and values.
#include "module/special-modes.h"

#include <string_view>

#include "module/table-lookup.h"

namespace telv::module {

namespace {

// The slot of the toner-saving text; its row carries only the value.
constexpr std::size_t kTonerSavingSlot = 0;
// This code goes out in place of kDefaultCode for a single setting name, the one setting_code
// compares against.
constexpr uint16_t kPostcardCode = 0x0083;
constexpr uint16_t kDefaultCode = 0x00FF;

// One option value of one special mode: the execute_method bit that enables
// it, the option, the record slot, the value and what the device is sent.
struct SpecialModeRow {
  // One mask bit tested against execute_method. Rows may share a bit: 0x10 switches on the three
  // adjustment options A, B and C together, and each of them fills its own slot.
  int32_t bit;
  const char *option;
  // Index into DeviceSettings::slots, except for kTonerSavingSlot, which goes to toner_saving
  // instead. Each slot belongs to one pair of bit and option. The rows use slots up to 15 and none
  // uses 9 or 10, so a new row with a higher number needs room in that array.
  std::size_t slot;
  const char *key;
  // Null only in the toner-saving rows. A row with any other slot must have a name, because
  // setting_code builds a string_view from it, and that is undefined for a null pointer.
  const char *name;
  const char *value;
};

// The same option value can mean different things under different bits: Mode3 of
// QXSpecialPrintMode is MODE2 under 0x2 but MODE3 under 0x4. Within one bit and option the keys
// differ even with case ignored, so at most one row matches per slot and the row order does not
// affect the result. A duplicate key would let the later row win.
constexpr SpecialModeRow kSpecialModes[] = {
    {0x1, "QXTonerSaving", 0, "True", nullptr, "ON"},
    {0x1, "QXTonerSaving", 0, "False", nullptr, "OFF"},
    {0x2, "QXSpecialPrintMode", 1, "Mode1", "TRANSCRIPTION-MODE", "ON"},
    {0x2, "QXSpecialPrintMode", 1, "Mode3", "PRINT-SP-LEVEL", "MODE2"},
    {0x2, "QXSpecialPrintMode", 1, "Mode4", "PRINT-SP-LEVEL", "MODE3"},
    {0x4, "QXSpecialPrintMode", 2, "Mode1", "PRINT-SP-LEVEL", "MODE1"},
    {0x4, "QXSpecialPrintMode", 2, "Mode2", "PRINT-SP-LEVEL", "MODE2"},
    {0x4, "QXSpecialPrintMode", 2, "Mode3", "PRINT-SP-LEVEL", "MODE3"},
    {0x8, "QXSmallSizeCurl", 3, "True", "SMALL-SIZE-LOWCURL", "ON"},
    {0x8, "QXSmallSizeCurl", 3, "False", "SMALL-SIZE-LOWCURL", "OFF"},
    {0x10, "QXSpecialPrintAdjustmentA", 4, "Off", "PRINT-SP-LEVEL", "OFF"},
    {0x10, "QXSpecialPrintAdjustmentA", 4, "Mode1", "PRINT-SP-LEVEL", "MODE1"},
    {0x10, "QXSpecialPrintAdjustmentA", 4, "Mode2", "PRINT-SP-LEVEL", "MODE2"},
    {0x10, "QXSpecialPrintAdjustmentA", 4, "Mode3", "PRINT-SP-LEVEL", "MODE3"},
    {0x10, "QXSpecialPrintAdjustmentA", 4, "Mode4", "PRINT-SP-LEVEL", "MODE4"},
    {0x10, "QXSpecialPrintAdjustmentB", 5, "Off", "PRINT-SP-LEVEL2", "OFF"},
    {0x10, "QXSpecialPrintAdjustmentB", 5, "Mode1", "PRINT-SP-LEVEL2", "MODE1"},
    {0x10, "QXSpecialPrintAdjustmentB", 5, "Mode2", "PRINT-SP-LEVEL2", "MODE2"},
    {0x10, "QXSpecialPrintAdjustmentB", 5, "Mode3", "PRINT-SP-LEVEL2", "MODE3"},
    {0x10, "QXSpecialPrintAdjustmentC", 12, "Off", "LOW-SPEED-MODE", "OFF"},
    {0x10, "QXSpecialPrintAdjustmentC", 12, "On", "LOW-SPEED-MODE", "ON"},
    {0x20, "QXSpecialSmooth", 6, "Mode1", "SPECIAL-SMOOTHING-MODE", "MODE1"},
    {0x20, "QXSpecialSmooth", 6, "Mode2", "SPECIAL-SMOOTHING-MODE", "MODE2"},
    {0x20, "QXSpecialSmooth", 6, "Mode3", "SPECIAL-SMOOTHING-MODE", "MODE3"},
    {0x20, "QXSpecialSmooth", 6, "Mode4", "SPECIAL-SMOOTHING-MODE", "MODE4"},
    {0x20, "QXSpecialSmooth", 6, "Mode5", "SPECIAL-SMOOTHING-MODE", "MODE5"},
    {0x20, "QXSpecialSmooth", 6, "Mode6", "SPECIAL-SMOOTHING-MODE", "MODE6"},
    {0x40, "QXGlossyPlainPaperProc", 7, "False", "PLAIN-PAPER-MODE", "OFF"},
    {0x40, "QXGlossyPlainPaperProc", 7, "True", "PLAIN-PAPER-MODE", "MODE1"},
    {0x80, "QXPlainPaperCurlCorrect", 8, "Off", "PLAIN-PAPER-MODE", "OFF"},
    {0x80, "QXPlainPaperCurlCorrect", 8, "Mode1", "PLAIN-PAPER-MODE", "MODE1"},
    {0x80, "QXPlainPaperCurlCorrect", 8, "Mode2", "PLAIN-PAPER-MODE", "MODE2"},
    {0x400, "QXColorMode", 11, "auto", "D-SELECT-COLOR-MODE", "AUTO"},
    {0x400, "QXColorMode", 11, "color", "D-SELECT-COLOR-MODE", "COLOR"},
    {0x400, "QXColorMode", 11, "mono", "D-SELECT-COLOR-MODE", "MONO"},
    {0x800, "QXBarCodeMode", 13, "Mode1", "DEVELOPING-BIAS-K", "MODE1"},
    {0x800, "QXBarCodeMode", 13, "Mode2", "DEVELOPING-BIAS-K", "MODE2"},
    {0x800, "QXBarCodeMode", 13, "Mode3", "DEVELOPING-BIAS-K", "MODE3"},
    {0x800, "QXBarCodeMode", 13, "Mode4", "DEVELOPING-BIAS-K", "MODE4"},
    {0x800, "QXBarCodeMode", 13, "Mode5", "DEVELOPING-BIAS-K", "MODE5"},
    {0x800, "QXBarCodeMode", 13, "Off", "DEVELOPING-BIAS-K", "OFF"},
    {0x1000, "QXImprovePrintSpeed", 14, "Off", "FORM-MODE", "OFF"},
    {0x1000, "QXImprovePrintSpeed", 14, "Mode1", "FORM-MODE", "MODE1"},
    {0x1000, "QXImprovePrintSpeed", 14, "Mode2", "FORM-MODE", "MODE2"},
    {0x2000, "QXPreventPostcardFogging", 15, "Off", "POSTCARD-TRANSFER-MODE", "OFF"},
    {0x2000, "QXPreventPostcardFogging", 15, "Mode1", "POSTCARD-TRANSFER-MODE", "MODE1"},
    {0x2000, "QXPreventPostcardFogging", 15, "Mode2", "POSTCARD-TRANSFER-MODE", "MODE2"},
};

// The postcard transfer setting has its own code; every other one shares 0xFF.
uint16_t setting_code(std::string_view name) {
  return name == "POSTCARD-TRANSFER-MODE" ? kPostcardCode : kDefaultCode;
}

}  // namespace

// With execute_method 0x6 and QXSpecialPrintMode set to Mode3, the 0x2 row puts PRINT-SP-LEVEL
// MODE2 in slot 1 and the 0x4 row puts PRINT-SP-LEVEL MODE3 in slot 2, both with code 0xFF. With
// Mode2, slot 1 stays empty, as the 0x2 rows have no such key.
void special_modes_evaluate(const option_list *opts, const job_params &params,
                            DeviceSettings *settings) {
  *settings = DeviceSettings{};
  for (const SpecialModeRow &row : kSpecialModes) {
    // Testing the bit first means that options of modes that are not selected are not even looked
    // up.
    if ((params.execute_method & row.bit) == 0) continue;
    auto value = option_value(opts, row.option);
    if (!value || !equals_nocase(*value, row.key)) continue;
    // The toner-saving rows have to branch off before setting_code is called, since their name is
    // null.
    if (row.slot == kTonerSavingSlot)
      settings->toner_saving = row.value;
    else
      settings->slots[row.slot] = DeviceSetting{setting_code(row.name), row.name, row.value};
  }
}

}  // namespace telv::module
