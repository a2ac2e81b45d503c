// Finishing settings: option values → document attributes.
#include "module/finishing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "module/finishing-tables.h"
#include "module/print-quality.h"
#include "module/table-lookup.h"

namespace telv::module {

using namespace finishing;  // the tables of this file's concept

namespace {

// Capability bits read here.
constexpr int32_t kMmExtended = 0x8;           // model_method bit 3
constexpr int32_t kMmNumberingByte20 = 0x20;   // bit 5
constexpr int32_t kMmCoverSheets = 0x80;       // bit 7
// With this bit an absent Booklet option is looked up as "None", so a booklet attribute can go out
// even when the option store holds no Booklet.
constexpr int32_t kMmBookletAlways = 0x200;    // bit 9
constexpr int32_t kMmTrimExtended = 0x2000;    // bit 13
constexpr int32_t kMmCover2213 = 0x100000;     // bit 20
constexpr int32_t kMmHoleCode3 = 0x4000000;    // bit 26
// The kMm2 masks are tested against model_method2 and the kMm masks against model_method. All are
// plain int32_t, so the compiler does not catch a mask used on the wrong word.
constexpr int32_t kMm2Stacker = 0x1;           // model_method2 bit 0
constexpr int32_t kMm2DevicePartition = 0x10;  // bit 4
constexpr int32_t kMm2SaddleDetail = 0x400;    // bit 10

using Opt = std::optional<std::string>;

// An absent option equals no text, not even "None" or "False". Callers that treat absence like one
// of those values must test for it separately.
bool is(const Opt &value, std::string_view text) {
  return value && equals_nocase(*value, text);
}

// Finds a row of one of the finishing tables by its key.
template <typename Row>
const Row *lookup(std::span<const Row> rows, const Opt &value) {
  if (!value) return nullptr;
  // The scan is linear and the first matching key wins, so a second row with the same key would
  // never be reached.
  for (const Row &row : rows)
    if (equals_nocase(row.key, *value)) return &row;
  return nullptr;
}

// Template deduction does not turn a built-in array into a span, so this overload wraps the
// fixed-size tables and forwards to the span version.
template <typename Row, std::size_t N>
const Row *lookup(const Row (&rows)[N], const Opt &value) {
  return lookup(std::span<const Row>(rows), value);
}

// Folding rows: the first whose value matches and whose setting matches or
// is open.
const FoldRow *lookup_fold(std::span<const FoldRow> rows, const Opt &value, const Opt &setting) {
  // A row with an open setting still needs the option value itself; a setting alone selects
  // nothing.
  if (!value) return nullptr;
  for (const FoldRow &row : rows) {
    if (!equals_nocase(row.key, *value)) continue;
    // Row order matters: an open row placed before a specific one with the same key would hide it.
    // An absent setting can match only open rows.
    if (row.setting == nullptr || is(setting, row.setting)) return &row;
  }
  return nullptr;
}

// Copies the entry out of the constant table, so evaluators can change or reset their copy. A
// failed lookup becomes an empty optional, which later means no entry in attribute 2010.
std::optional<Entry> entry_of(const EntryRow *row) {
  return row ? std::optional<Entry>(row->entry) : std::nullopt;
}

// Everything the finishing options decide, before it becomes attributes.
struct Record {
  std::optional<BinRow> output_bin;
  // A zero first byte means no stacker pair was chosen, and attribute 339 is then left out.
  uint8_t stacker[2] = {0, 0};
  // The row pointers in this record refer to the constant tables, not to memory the record owns,
  // so returning or copying the record leaves them valid.
  const BytesRow *booklet = nullptr;
  const InserterRow *inserter = nullptr;
  const InserterListRow *inserter_list = nullptr;
  // Zero stands for "not set" here and in offset_number, output_face, stack_copies_mode and
  // eject_timing; to_attributes skips the attribute in that case.
  uint8_t partition = 0;
  uint16_t offset_number = 0;
  // The finishing entries in the order attribute 2010 lists them.
  std::optional<Entry> staple, saddle_stitch, punch, z_fold, v_fold, c_fold, half_fold,
      accordion_z_fold, double_parallel_fold, saddle_fold, trimming, perforation, crease;
  // Emitted as its own attribute, 2481, apart from the fold entry, so whoever resets saddle_fold
  // must clear this pointer too.
  const DetailRow *saddle_fold_detail = nullptr;
  const BytesRow *perforation_position = nullptr;
  const BytesRow *crease_position = nullptr;
  std::optional<uint8_t> multi_punch_hole;
  uint8_t output_face = 0;
  std::optional<Bytes> copy_set_numbering;      // 2276
  std::optional<Bytes> copy_set_numbering_ext;  // 2301
  std::optional<std::array<uint8_t, 3>> front_sheet, back_sheet;
  bool cover_flag = false;
  std::optional<Bytes> creep;
  std::optional<Bytes> adjust_trim, adjust_trim_ext;
  const BytesRow *trust_print = nullptr;
  uint16_t stack_copies_mode = 0;
  uint32_t stack_copies_count = 0;
  uint8_t eject_timing = 0;
};

// QXTblOutputBin picks the lookup path: 0 and 1 index a bin table directly, while higher values go
// through the finisher to find the bin table.
void evaluate_output_bin(const option_list *opts, Record &r) {
  Opt bin = option_value(opts, "OutputBin");
  Opt tbl = option_value(opts, "QXTblOutputBin");
  // A missing or negative table number becomes 0, which keeps the index into kBinTables below from
  // going negative.
  long v = tbl ? std::max(0L, decimal_value(*tbl)) : 0;
  const BinRow *row = nullptr;
  if (v <= 1) {
    row = lookup(kBinTables[v], bin);
  } else {
    Opt finisher = option_value(opts, "QXFinisher");
    // Without a bin or a finisher the function stops here, so neither the output bin nor the
    // stacker pair is set.
    if (!bin || !finisher) return;
    if (v <= 12)
      if (const FinisherRow *f = lookup(kFinisherTables[v - 2], finisher))
        row = lookup(kBinTables[f->bin_table], bin);
    // The stacker pair is decided in this branch only, but for table numbers above 12 as well,
    // where no bin row is looked up. The A and B values carry the same two bytes in opposite
    // order.
    if (is(bin, "StackerAAuto")) r.stacker[0] = 0xA3, r.stacker[1] = 0xA4;
    if (is(bin, "StackerBAuto")) r.stacker[0] = 0xA4, r.stacker[1] = 0xA3;
  }
  if (row) r.output_bin = *row;
}

// First settles a valid offset number d, then chooses the partition code, either from fixed codes
// when the device partition bit is set or from the partition tables.
void evaluate_partition(const option_list *opts, const job_params &params, Record &r) {
  Opt value = option_value(opts, "QXOutputPartition");
  if (!value) return;
  Opt offset = option_value(opts, "QXOffsetNum");
  Opt limit = option_value(opts, "QXUIOffsetMax");
  long d = 1;
  bool valid = false;
  // An explicit offset must lie between 1 and the limit, or 9999 without a limit. For example, 12
  // with a limit of 10 is invalid and d falls back to 1. A limit without an offset counts as a
  // valid 1; with neither option, d is 1 but not valid.
  if (offset) {
    d = decimal_value(*offset);
    valid = d >= 1 && d <= (limit ? decimal_value(*limit) : 9999);
  } else if (limit) {
    d = 1;
    valid = true;
  }
  if (!valid) d = 1;
  if ((params.model_method2 & kMm2DevicePartition) != 0) {
    if (is(value, "offset")) {
      Opt collate = option_value(opts, "Collate");
      // In this branch "offset" carries the number only for the collating modes. Otherwise code 2
      // goes out and offset_number stays 0, so attribute 2328 is omitted.
      if (is(collate, "True") || is(collate, "StapleCollate") || is(collate, "EcoStapleCollate")) {
        r.partition = 5;
        r.offset_number = static_cast<uint16_t>(d);
      } else {
        r.partition = 2;
      }
    } else {
      // Every value other than "offset" and "rotation" ends up as 4, including unknown ones.
      r.partition = is(value, "rotation") ? 3 : 4;
    }
    return;
  }
  const PartitionRow *row = nullptr;
  // A valid offset other than 1 bypasses the numbered tables. An offset of 1, an invalid one or a
  // different partition value uses the table chosen by QXTblOutputPartition.
  if (valid && is(value, "offset") && d != 1) {
    row = &kPlainOffset[0];
  } else {
    long index = option_decimal(opts, "QXTblOutputPartition", 0);
    // A table number outside 0 to 3 falls back to table 0 rather than dropping the setting.
    row = lookup(kPartitionTables[(index >= 0 && index <= 3) ? index : 0], value);
  }
  if (row) {
    r.partition = row->code;
    if (row->with_offset) r.offset_number = static_cast<uint16_t>(d);
  }
}

void evaluate_staple_and_punch(const option_list *opts, const job_params &params, Record &r) {
  Opt collate = option_value(opts, "Collate");
  Opt location = option_value(opts, "StapleLocation");
  // Collate decides whether stapling applies and from which table; StapleLocation only picks the
  // row. A location with any other Collate value yields no staple entry.
  if (is(collate, "Staple") || is(collate, "StapleCollate") || is(collate, "StapleGroup"))
    r.staple = entry_of(lookup(kStaple, location));
  else if (is(collate, "EcoStapleCollate") || is(collate, "EcoStapleGroup"))
    r.staple = entry_of(lookup(kEcoStaple, location));

  Opt punch = option_value(opts, "QXPunch");
  Opt multi = option_value(opts, "QXMultiPunch");
  // This plain lookup is provisional. "Off" clears it, and a dual punch unit replaces it with the
  // result from its own table, which may be empty if that table lacks the punch value.
  r.punch = entry_of(lookup(kPunch, punch));
  if (is(multi, "Off"))
    r.punch.reset();
  else if (is(multi, kDualPunchUnit1))
    r.punch = entry_of(lookup(kDualPunch1, punch));
  else if (is(multi, kDualPunchUnit2))
    r.punch = entry_of(lookup(kDualPunch2, punch));

  // The hole code depends on the unit alone, so attribute 2392 can go out even when no punch entry
  // was found.
  if (const MultiPunchRow *row = lookup(kMultiPunch, multi)) {
    uint8_t hole = row->hole;
    if (is(multi, kHoleCode3Unit) && (params.model_method & kMmHoleCode3) != 0) hole = 3;
    r.multi_punch_hole = hole;
  }
}

// The per-finisher maximum of a list option "finisher:number,...": the item
// of QXFinisher, or an item without finisher.
long max_sheets(const option_list *opts, const char *option) {
  Opt list = option_value(opts, option);
  // Zero means that no maximum was found; evaluate_folding then uses a sheet count of 1.
  if (!list) return 0;
  Opt finisher = option_value(opts, "QXFinisher");
  // The view points into the string held by list, which must therefore stay alive for the whole
  // loop.
  std::string_view rest(*list);
  while (!rest.empty()) {
    std::string_view item = rest.substr(0, rest.find(','));
    // Drops the item and its comma. With "A:10,B:15" the first pass removes 5 characters and
    // leaves "B:15"; the last item has no comma, so the minimum limits the removal to the 4 that
    // remain.
    rest.remove_prefix(std::min(rest.size(), item.size() + 1));
    auto colon = item.find(':');
    // An item without a colon ends the search at once, so its position matters: for finisher B,
    // "A:10,20,B:15" gives 20 and never reaches B's own item.
    if (colon == std::string_view::npos) return decimal_value(std::string(item));
    if (finisher && equals_nocase(item.substr(0, colon), *finisher))
      return decimal_value(std::string(item.substr(colon + 1)));
  }
  return 0;
}

void evaluate_folding(const option_list *opts, const job_params &params, Record &r) {
  // Shared by the folding methods that have both a value and a setting option; no matching row
  // gives an empty entry.
  auto fold = [&](std::span<const FoldRow> rows, const char *option, const char *setting) {
    const FoldRow *row = lookup_fold(rows, option_value(opts, option), option_value(opts, setting));
    return row ? std::optional<Entry>(row->entry) : std::nullopt;
  };
  r.saddle_stitch = entry_of(lookup(kSaddleStitch, option_value(opts, "QXSaddleStitch")));
  r.z_fold = entry_of(lookup(kZFold, option_value(opts, "QXZfolding")));
  r.v_fold = entry_of(lookup(kVFold, option_value(opts, "QXVfolding")));
  r.c_fold = fold(kCFold, "QXCfolding", "QXCfoldSetting");
  r.half_fold = fold(kHalfFold, "QXHalfFolding", "QXHalfFoldSetting");
  r.accordion_z_fold = fold(kAccordionZFold, "QXAccordionZfolding", "QXAccordionZfoldSetting");
  r.double_parallel_fold =
      fold(kDoubleParallelFold, "QXDoubleParallelFolding", "QXDoubleParallelFoldSetting");

  // Saddle folding, or else saddle C-folding, with the sheet count as the
  // parameter byte.
  struct SaddleKind {
    std::span<const FoldRow> rows;
    std::span<const DetailRow> details;
    const char *option, *setting, *max_option;
  };
  const SaddleKind kinds[] = {
      {kSaddleFold, kSaddleFoldDetail, "QXSaddleFolding", "QXSaddleFoldSetting",
       "QXSaddleFoldMaxSheets"},
      {kSaddleCFold, kSaddleCFoldDetail, "QXSaddleCfolding", "QXSaddleCfoldSetting",
       "QXSaddleCfoldMaxSheets"},
  };
  // The order of kinds is a priority: once saddle folding matches a row, saddle C-folding is not
  // examined.
  for (const SaddleKind &k : kinds) {
    Opt value = option_value(opts, k.option);
    Opt setting = option_value(opts, k.setting);
    const FoldRow *row = lookup_fold(k.rows, value, setting);
    if (row == nullptr) continue;
    // Works on a copy because the parameter byte is replaced below while the table row is
    // constant.
    Entry e = row->entry;
    Opt sheets = option_value(opts, "QXSaddleFoldSheetsNum");
    long m = max_sheets(opts, k.max_option);
    long s = sheets ? std::max(1L, decimal_value(*sheets)) : 0;
    // The requested count is raised to at least 1 and capped by the maximum: 20 sheets with a
    // maximum of 15 give 15. A missing count or a maximum of 0 gives 1.
    e.parameter = static_cast<uint8_t>((sheets && m != 0) ? std::min(s, m) : 1);
    r.saddle_fold = e;
    if ((params.model_method2 & kMm2SaddleDetail) != 0)
      for (const DetailRow &d : k.details)
        if (is(value, d.key) && is(setting, d.setting)) {
          r.saddle_fold_detail = &d;
          break;
        }
    break;
  }

  // A V-fold and a saddle stitch exclude each other; so do the folding methods.
  if (r.v_fold && r.saddle_stitch) {
    // The stitch entry's position decides the conflict: a nonzero position keeps the stitch and
    // drops the V-fold, and position 0 does the reverse.
    if (r.saddle_stitch->position != 0)
      r.v_fold.reset();
    else
      r.saddle_stitch.reset();
  }
  // Holds pointers to the record's own fields, so the reset below acts on the record. The V-fold
  // is not in this list and can coexist with one of these methods.
  std::optional<Entry> *const methods[] = {
      &r.z_fold,     &r.c_fold, &r.half_fold, &r.accordion_z_fold, &r.double_parallel_fold,
      &r.saddle_fold};
  int present = 0;
  for (auto *m : methods) present += m->has_value() ? 1 : 0;
  // Conflicting methods are all dropped; none takes precedence. A Z-fold together with a half fold
  // leaves neither.
  if (present > 1) {
    for (auto *m : methods) m->reset();
    // Without this, attribute 2481 would still describe a saddle fold that has just been removed.
    r.saddle_fold_detail = nullptr;
  }

  // These finishings are read after the conflict check and take no part in it, so they remain when
  // the folds are dropped.
  r.trimming = entry_of(lookup(kTrimming, option_value(opts, "QXTrimming")));
  Opt perforation = option_value(opts, "QXPerforation");
  Opt crease = option_value(opts, "QXCrease");
  r.perforation = entry_of(lookup(kPerforation, perforation));
  r.crease = entry_of(lookup(kCrease, crease));
  // The same option value is looked up in a second table, because the position bytes travel in an
  // attribute separate from the entry list.
  r.perforation_position = lookup(kPerforationPosition, perforation);
  r.crease_position = lookup(kCreasePosition, crease);
}

// Copy-set numbering: kind, one item (mark, start number), then the fixed
// layout bytes of the row, ending in 0x0E and 3 or 4 trailing bytes.
void evaluate_numbering(const option_list *opts, const job_params &params, Record &r) {
  Opt value = option_value(opts, "QXCopySetNumbering");
  // "False" and "None" still produce a value, the one for numbering switched off. Only an absent
  // or unknown option leaves the attribute out.
  if (!(is(value, "True") || is(value, "False") || is(value, "None"))) return;
  const bool on = is(value, "True");
  const bool ext = (params.model_method & kMmExtended) != 0;
  Bytes b;
  put_u8(b, on ? 2 : 1);
  put_u8(b, 1);
  put_u8(b, on ? 3 : 1);
  // The start number is written even when numbering is off, which keeps the following bytes at the
  // same offsets in both cases.
  put_u32(b, static_cast<uint32_t>(option_decimal(opts, "QXStartingNumber", 1)));
  put_u8(b, 1);
  put_u8(b, 0);
  put_u16(b, 0);
  put_u16(b, 0);
  put_u8(b, 0);
  put_u8(b, 0);
  put_u16(b, 0);
  put_u8(b, 0);  // no text
  put_u16(b, 0);
  put_u8(b, 0x0E);
  // The extra byte exists only in the extended form, making it 25 bytes long against 24. The same
  // flag picks the record field below, so just one of attributes 2276 and 2301 is sent.
  if (ext) put_u8(b, (params.model_method & kMmNumberingByte20) != 0 ? 20 : 1);
  for (int i = 0; i < 3; ++i) put_u8(b, 0);
  (ext ? r.copy_set_numbering_ext : r.copy_set_numbering) = std::move(b);
}

// Front and back cover sheets: mode, printed side and paper source.
void evaluate_cover_sheets(const option_list *opts, Record &r) {
  long alias = option_decimal(opts, "QXTblTrayAlias", 0);
  // Both sheets share this tray table; an alias number outside 0 to 5 selects table 0.
  std::span<const CodeRow> trays = kTrayAliasTables[(alias >= 0 && alias <= 5) ? alias : 0];
  struct Sheet {
    const char *option, *print_on, *source;
    std::span<const CodeRow> sides;
    uint8_t on_code;
    // A pointer to member lets one loop body fill either the front or the back field of the
    // record.
    std::optional<std::array<uint8_t, 3>> Record::*field;
  };
  const Sheet sheets[] = {
      {"QXSetFrontSheet", "QXFrontPrintOn", "QXFrontPaperSrc", kFrontPrintOn, 2,
       &Record::front_sheet},
      {"QXSetBackSheet", "QXBackPrintOn", "QXBackPaperSrc", kBackPrintOn, 3, &Record::back_sheet},
  };
  for (const Sheet &s : sheets) {
    Opt value = option_value(opts, s.option);
    // "False" sends an explicit value with fixed bytes, whereas an absent or unknown option leaves
    // the field empty and sends nothing.
    if (is(value, "False")) {
      r.*s.field = std::array<uint8_t, 3>{1, 1, 0x0C};
    } else if (is(value, "True")) {
      const CodeRow *side = lookup(s.sides, option_value(opts, s.print_on));
      const CodeRow *source = lookup(trays, option_value(opts, s.source));
      // An unknown side or paper source becomes a 0 byte; the sheet itself is still sent.
      r.*s.field = std::array<uint8_t, 3>{s.on_code, static_cast<uint8_t>(side ? side->code : 0),
                                          static_cast<uint8_t>(source ? source->code : 0)};
    }
  }
}

// Manual creep shift in hundredths of a millimetre, rounded up to steps of 5.
uint32_t creep_shift(const option_list *opts) {
  const double min = option_float(opts, "QXMINGutterShiftNum", 0);
  const double max = option_float(opts, "QXMAXGutterShiftNum", 10);
  const double def = option_float(opts, "QXDefaultGutterShiftNum", 0);
  double value = option_float(opts, "QXGutterShiftNum", def);
  // With QXUSType set, a value slightly over the maximum is pulled back to it: 10.16 with a
  // maximum of 10 becomes 10. Without this step the next line would replace it with the default.
  if (option_is(opts, "QXUSType", "True") && value > max && value <= 10.16) value = max;
  // Out-of-range values are replaced by the default, not clamped: 12 with a maximum of 10 and a
  // default of 0 gives 0. The default itself is not checked against the range.
  if (value < min || value > max) value = def;
  const int32_t q = truncate_through_float(value * 100);
  if (q == 0) return 0;
  if (q < 6) return 5;
  // Adding 4 before the integer division rounds up without moving exact multiples: 12 becomes 16 /
  // 5 * 5 = 15, while 10 becomes 14 / 5 * 5 = 10.
  return static_cast<uint32_t>((q + 4) / 5 * 5);
}

void evaluate_creep(const option_list *opts, Record &r) {
  Opt value = option_value(opts, "QXCreep");
  Opt correction = option_value(opts, "QXDisplacementCorrection");
  if (!value) return;
  for (const CreepRow &row : kCreep) {
    if (!equals_nocase(row.key, *value)) continue;
    // The first row that fits both options is used, so an open correction row must come after the
    // specific rows of the same key. If none fits, no creep attribute is sent.
    if (row.correction != nullptr && !is(correction, row.correction)) continue;
    Bytes b;
    put_u8(b, row.mode);
    // The shift is computed for manual rows only; other rows carry 0 in the same four bytes, so
    // the layout does not change.
    put_u32(b, row.manual ? creep_shift(opts) : 0);
    put_u8(b, row.unit);
    r.creep = std::move(b);
    return;
  }
}

void evaluate_trim(const option_list *opts, const job_params &params, Record &r) {
  // A trim value needs trimming switched on and manual adjustment. The trimming entry of attribute
  // 2010 is decided separately in evaluate_folding.
  if (!option_is(opts, "QXTrimming", "True") || !option_is(opts, "QXAdjustTrim", "Manual")) return;
  const bool e = (params.model_method & kMmTrimExtended) != 0;
  // The extended bit changes the default limits, the fallback value, the byte layout and the
  // attribute number together. Limits from the option store override the defaults in either mode.
  const double min = option_float(opts, "QXUITrimValMin", e ? 2.0 : -10.3);
  const double max = option_float(opts, "QXUITrimValMax", e ? 20.0 : 10.2);
  double value = option_float(opts, "QXAdjustTrimNum",
                              option_float(opts, "QXUIAdjustTrimNumDefault", e ? 2.0 : 0.0));
  // When min is not above max, the clamp below leads to the same value with or without this
  // branch; the branch affects the result when the limits are reversed.
  if (option_is(opts, "QXUSType", "True")) {
    const double s = (max < value && value <= 19.86) ? max : value;
    const double v = e ? s : value;
    if (min > v)
      value = e ? (s >= 2.08 ? min : s) : (value >= -10.5 ? min : value);
    else
      value = v;
  }
  // std::clamp requires the lower bound not to exceed the upper one, so reversed limits skip it.
  // With the non-extended defaults, 12 becomes 10.2.
  if (max >= min) value = std::clamp(value, min, max);
  // The value is sent in tenths: 2.5 becomes 25. Negative values rely on two's complement after
  // the cast, so -3.0 becomes -30, whose low 16 bits are 0xFFE2.
  const int32_t t = truncate_through_float(value * 10);
  Bytes b;
  // Only the extended layout has these two leading words; the adjusted value and the closing byte
  // follow in both layouts.
  if (e) {
    put_u16(b, 0x7FFF);
    put_u16(b, 0x7FFF);
  }
  put_u16(b, static_cast<uint32_t>(t));
  put_u8(b, 3);
  (e ? r.adjust_trim_ext : r.adjust_trim) = std::move(b);
}

void evaluate_stacker(const option_list *opts, const job_params &params, Record &r) {
  // Without the stacker bit both settings keep their zero defaults, so neither stacker attribute
  // is sent.
  if ((params.model_method2 & kMm2Stacker) == 0) return;
  const bool stack_a = option_is(opts, "OutputBin", "StackerAStack");
  if (Opt specify = option_value(opts, "QXSpecifyNumOfCopiesStack")) {
    // The count is used only when the bin is StackerAStack and the option is "True". Any other
    // combination with the option present still sends mode 1 with count 0.
    if (stack_a && is(specify, "True")) {
      r.stack_copies_mode = 2;
      r.stack_copies_count = static_cast<uint32_t>(option_decimal(opts, "QXStackCopiesNum", 1));
    } else {
      r.stack_copies_mode = 1;
      r.stack_copies_count = 0;
    }
  }
  if (Opt timing = option_value(opts, "QXTimingOfAutoEjectStacker")) {
    const CodeRow *row = stack_a ? lookup(kEjectTiming, timing) : nullptr;
    // An unknown timing, or a bin other than StackerAStack, gives code 1, so a present option
    // always leads to an attribute.
    r.eject_timing = row ? row->code : 1;
  }
}

// Each evaluator fills its own fields and reads none set by another, so their order here does not
// matter. The order of the attributes is set in to_attributes.
Record evaluate(const option_list *opts, const job_params &params) {
  Record r;
  evaluate_output_bin(opts, r);

  Opt booklet = option_value(opts, "Booklet");
  if ((params.model_method & kMmBookletAlways) != 0)
    r.booklet = lookup(kBooklet, booklet ? booklet : Opt("None"));
  else if (booklet && !is(booklet, "None"))
    r.booklet = lookup(kBooklet, booklet);

  Opt inserter = option_value(opts, "QXInserter");
  // The extended bit selects which inserter form is looked up; the other pointer stays null, so
  // attributes 2110 and 2284 never appear together.
  if ((params.model_method & kMmExtended) != 0)
    r.inserter_list = lookup(kInserterList, inserter);
  else
    r.inserter = lookup(kInserter, inserter);

  evaluate_partition(opts, params, r);
  evaluate_staple_and_punch(opts, params, r);
  evaluate_folding(opts, params, r);

  if (const CodeRow *face = lookup(kOutputFace, option_value(opts, "QXOutputFace")))
    r.output_face = face->code;
  evaluate_numbering(opts, params, r);
  if ((params.model_method & kMmCoverSheets) != 0) evaluate_cover_sheets(opts, r);
  // Depends on the capability bit alone; no option switches attribute 2213 on or off.
  r.cover_flag = (params.model_method & kMmCover2213) != 0;
  evaluate_creep(opts, r);
  evaluate_trim(opts, params, r);
  r.trust_print = lookup(kTrustPrint, option_value(opts, "QXTrustPrint"));
  evaluate_stacker(opts, params, r);
  return r;
}

void put_entry(Bytes &b, const Entry &e) {
  put_u8(b, e.kind);
  put_u8(b, e.parameter);
  put_u16(b, e.position);
}

// Cover sheet value: the three row bytes and the fixed tail.
Bytes sheet_value(const std::array<uint8_t, 3> &row) {
  // The result is 18 bytes long: 3 from the row and 15 of fixed tail, the same for front and back
  // sheets.
  Bytes b(row.begin(), row.end());
  for (uint8_t v : {0x00, 0x00, 0xFF, 0xFE}) put_u8(b, v);
  put_u16(b, 0xFFFE);
  put_u32(b, 0);
  put_u32(b, 0);
  put_u8(b, 3);
  return b;
}

// Turns the record into attributes without reading options or capability bits again. The sequence
// of the statements is the sequence in the two lists; output bin, stacker and booklet go before
// the collate code, the rest after it.
void to_attributes(const Record &r, DocumentSection *section) {
  AttributeList &before = section->before_collate;
  AttributeList &after = section->after_collate;

  if (r.output_bin) before.push_back({2009, {r.output_bin->code, r.output_bin->bin, 0, 0, 0}});
  if (r.stacker[0] != 0) before.push_back({339, {2, r.stacker[0], r.stacker[1], 1}});
  if (r.booklet) before.push_back({2176, {r.booklet->bytes[0], r.booklet->bytes[1]}});

  if (r.inserter)
    after.push_back({2110, Bytes(std::begin(r.inserter->bytes), std::end(r.inserter->bytes))});
  if (r.inserter_list) {
    Bytes b;
    put_u8(b, r.inserter_list->kind);
    // This byte is the number of items that follow, 0 or 1; an item takes 8 bytes, so the
    // attribute is 2 or 10 bytes long.
    put_u8(b, r.inserter_list->with_item ? 1 : 0);
    if (r.inserter_list->with_item) {
      put_u16(b, 0);
      put_u8(b, 0xB5);
      put_u8(b, 1);
      put_u32(b, 0);
    }
    after.push_back({2284, b});
  }
  if (r.partition != 0) after.push_back({2122, {r.partition}});
  if (r.offset_number != 0) {
    Bytes b;
    put_u16(b, r.offset_number);
    after.push_back({2328, b});
  }
  // The array order determines the entry order in attribute 2010, so a new finishing must be
  // inserted at its proper place.
  const std::optional<Entry> *entries[] = {
      &r.staple,      &r.saddle_stitch,    &r.punch,
      &r.z_fold,      &r.v_fold,           &r.c_fold,
      &r.half_fold,   &r.accordion_z_fold, &r.double_parallel_fold,
      &r.saddle_fold, &r.trimming,         &r.perforation,
      &r.crease};
  // Entries are collected separately because their count has to precede them. A staple and a punch
  // give the count 2 followed by 8 bytes.
  Bytes list;
  uint32_t count = 0;
  for (const auto *e : entries)
    if (*e) {
      put_entry(list, **e);
      ++count;
    }
  // With no entries the attribute is omitted altogether instead of being sent with a zero count.
  if (count != 0) {
    Bytes b;
    put_u8(b, count);
    put_bytes(b, list);
    after.push_back({2010, b});
  }
  if (r.saddle_fold_detail) {
    Bytes b = {r.saddle_fold_detail->first, r.saddle_fold_detail->second};
    // Pads the two detail bytes with eight zeros to the 10 bytes of this attribute.
    b.resize(10, 0);
    after.push_back({2481, b});
  }
  if (r.cover_flag) {
    Bytes b = {0xFE, 0xFE};
    put_u16(b, 0xFFFE);
    put_u32(b, 0);
    put_u32(b, 0);
    put_u8(b, 3);
    after.push_back({2213, b});
  }
  if (r.multi_punch_hole) {
    // Bytes 0, 1, 2 and 4 of the unit's row "03 FF h 00 01 00 00 00", then its
    // eight zero bytes.
    Bytes b = {1, 0x03, 0xFF, *r.multi_punch_hole, 0x01};
    // The five bytes above plus the eight zeros make 13.
    b.resize(13, 0);
    after.push_back({2392, b});
  }
  if (r.output_face != 0) after.push_back({2123, {r.output_face}});
  if (r.copy_set_numbering) after.push_back({2276, *r.copy_set_numbering});
  if (r.copy_set_numbering_ext) after.push_back({2301, *r.copy_set_numbering_ext});
  if (r.front_sheet) after.push_back({2173, sheet_value(*r.front_sheet)});
  if (r.back_sheet) after.push_back({2174, sheet_value(*r.back_sheet)});
  if (r.creep) after.push_back({2337, *r.creep});
  if (r.adjust_trim) after.push_back({2247, *r.adjust_trim});
  if (r.adjust_trim_ext) after.push_back({2325, *r.adjust_trim_ext});
  if (r.trust_print)
    after.push_back(
        {2311, Bytes(std::begin(r.trust_print->bytes), std::end(r.trust_print->bytes))});
  if (r.stack_copies_mode != 0) {
    Bytes b;
    put_u16(b, r.stack_copies_mode);
    put_u32(b, r.stack_copies_count);
    after.push_back({2382, b});
  }
  if (r.eject_timing != 0) after.push_back({2431, {r.eject_timing}});
  // A BytesRow has room for four bytes, but how many count depends on the attribute: the two
  // position attributes send three, booklet two and trust print all four.
  if (r.perforation_position)
    after.push_back(
        {2480, Bytes(r.perforation_position->bytes, r.perforation_position->bytes + 3)});
  if (r.crease_position)
    after.push_back({2452, Bytes(r.crease_position->bytes, r.crease_position->bytes + 3)});
}

}  // namespace

void finishing_evaluate(const option_list *opts, job_params &params, DocumentSection *section) {
  *section = DocumentSection{};
  // The copy count must be read before the collation check, which derives replay_count from it and
  // then overwrites it.
  section->copies = requested_copies(opts);
  // With a collation file open, 5 requested copies become replay_count 4 and one copy in the
  // section. Otherwise replay_count is left as the caller set it.
  if (params.collate_fd >= 0) {
    params.replay_count = section->copies - 1;
    section->copies = 1;
  }
  to_attributes(evaluate(opts, params), section);
}

}  // namespace telv::module
