// Print-quality settings: the page-level options of the job evaluated into
// the print-quality record.
#include "module/print-quality.h"

#include <string_view>

#include "module/option-store.h"

namespace telv::module {

namespace {

// Turns the page-level options into a PrintQuality record, mostly by looking option texts up in
// constant tables. evaluate_print_quality resets the record and then runs one helper for each
// group of fields, with bits of the model parameters switching tables or overriding options. The
// order counts: interleaf sheets are evaluated after the input slot because they may replace it,
// and the image settings come last, working on a record that is otherwise filled.
struct ByteRow {
  const char *key;
  uint8_t code;
};

// Absent and unknown values both give 0. No row in these tables uses 0 as its code, so 0 in the
// record means that nothing was chosen.
template <size_t N>
uint8_t lookup(const ByteRow (&rows)[N], const std::optional<std::string> &value) {
  if (!value) return 0;
  for (const ByteRow &row : rows) {
    if (equals_nocase(row.key, *value)) return row.code;
  }
  return 0;
}

struct FormatRow {
  uint8_t code;
  const char *text;
};
// The format number is the row index, so the order of rows matters. The last row is reached only
// through QXTblFormat, because format 3 is handled before the table is used.
constexpr FormatRow kFormats[] = {{0x27, ""}, {6, "level3"}, {0x83, ""}, {0x89, ""}};

// The codes do not follow the page count: 6 pages have code 9 and 9 pages have code 6.
constexpr ByteRow kNumberUp[] = {{"1", 2}, {"2", 3},  {"4", 4}, {"8", 5},
                                 {"9", 6}, {"16", 7}, {"6", 9}};
// Keys are page counts after doubling, hence the extra rows for 12, 18 and 32.
constexpr ByteRow kBookletNumberUp[] = {{"1", 2},  {"2", 3}, {"4", 4},   {"8", 5},   {"9", 6},
                                        {"16", 7}, {"6", 9}, {"12", 10}, {"18", 11}, {"32", 12}};
constexpr ByteRow kColorModes[] = {{"auto", 3}, {"color", 1}, {"mono", 2}};
constexpr ByteRow kColorWithBlack[] = {{"Red", 2},    {"Green", 3},   {"Blue", 4},
                                       {"Yellow", 9}, {"Magenta", 8}, {"Cyan", 7}};
// The staple variants collapse into the codes of plain collating (11) and grouping (15), so this
// field does not tell whether the job is stapled.
constexpr ByteRow kCollate[] = {
    {"True", 11},        {"False", 8},          {"Group", 15},          {"Staple", 11},
    {"StapleGroup", 15}, {"StapleCollate", 11}, {"EcoStapleGroup", 15}, {"EcoStapleCollate", 11}};
// Differs from kDuplex1 only in the code for two-sided output, 2 against 4. Both need the same
// number of rows, since evaluate_print_quality picks between them with ?: and passes the result on
// as one array type.
constexpr ByteRow kDuplex0[] = {
    {"True", 2}, {"False", 1}, {"DuplexTumble", 2}, {"DuplexNoTumble", 2}, {"None", 1}};
constexpr ByteRow kDuplex1[] = {
    {"True", 4}, {"False", 1}, {"DuplexTumble", 4}, {"DuplexNoTumble", 4}, {"None", 1}};
constexpr ByteRow kTonerSaving[] = {{"True", 2}, {"False", 1}};

// Opposite edges share a word, as Left and Right do with 0x00030004, and the sign of the shift
// tells them apart.
struct BindRow {
  const char *key;
  uint32_t word;
  bool negate_shift;
};
constexpr BindRow kBindEdges[] = {{"Top", 0x00030003, false},
                                  {"Left", 0x00030004, false},
                                  {"Right", 0x00030004, true},
                                  {"Bottom", 0x00030003, true}};

// Input-slot table 0: named paper sources (sent as attribute 2030).
struct NamedSlot {
  const char *key;
  const char *source;
};
constexpr NamedSlot kSlotTable0[] = {
    {"Auto", "AUTO"},      {"Cas1", "CASSETTE1"},    {"Cas2", "CASSETTE2"}, {"Cas3", "CASSETTE3"},
    {"Cas4", "CASSETTE4"}, {"Env", "ENVELOPE-TRAY"}, {"Manual", "TRAY"},
};

// Input-slot tables 1 to 7: tray codes (sent as attribute 2158).
struct TraySlot {
  const char *key;
  uint8_t tray;
};
// Different keys may name one tray: SideDeck, SideDeck_Cas4 and Cas5 are all 161.
constexpr TraySlot kSlotTable1[] = {{"Auto", 11},           {"Cas1", 101}, {"Cas2", 102},
                                    {"Cas3", 121},          {"Cas4", 122}, {"SideDeck", 161},
                                    {"SideDeck_Cas4", 161}, {"Cas5", 161}, {"Manual", 7},
                                    {"Env", 101},           {"Env2", 102}};
// Cas1 and Cas2 are 141 and 142 here, and the codes 101 and 102 belong to Cas3 and Cas4. A
// cassette name therefore has no meaning without its table number.
constexpr TraySlot kSlotTable2[] = {
    {"Auto", 11},        {"Cas1", 141},       {"Cas2", 142},          {"Cas3", 101},
    {"Cas4", 102},       {"Cas5", 161},       {"SideDeck_Cas4", 161}, {"Deck3_Cas4", 161},
    {"Deck3_Cas5", 162}, {"Deck3_Cas6", 163}, {"SideDeck", 161},      {"VarnDeck", 161},
    {"Cas6", 162},       {"Cas7", 163},       {"Manual", 7}};
constexpr TraySlot kSlotTable3[] = {{"Auto", 11},  {"Cas1", 101},     {"Cas2", 121}, {"Cas3", 122},
                                    {"Cas4", 123}, {"SideDeck", 161}, {"Manual", 7}, {"Env", 101}};
constexpr TraySlot kSlotTable4[] = {{"Auto", 11},  {"Cas1", 101},     {"Cas2", 102}, {"Cas3", 103},
                                    {"Cas4", 104}, {"SideDeck", 161}, {"Manual", 7}};
// There is no Manual row, so looking up Manual in this table leaves the record without an input
// slot.
constexpr TraySlot kSlotTable5[] = {{"Auto", 11},  {"Cas1", 141}, {"Cas2", 161}, {"Cas3", 162},
                                    {"Cas4", 163}, {"Cas5", 164}, {"Cas6", 165}, {"Cas7", 166}};
constexpr TraySlot kSlotTable6[] = {{"Auto", 11},         {"Manual", 7},       {"Cas1", 101},
                                    {"Cas2", 102},        {"Cas3", 103},       {"VarnDeck", 161},
                                    {"Cas4", 161},        {"Cas5", 162},       {"Cas6", 163},
                                    {"Deck3_Cas4", 161},  {"Deck3_Cas5", 162}, {"Deck3_Cas6", 163},
                                    {"VarnDeckLite", 164}};
constexpr TraySlot kSlotTable7[] = {{"Auto", 11},       {"Cas1", 101}, {"Cas2", 121},
                                    {"Cas3", 122},      {"Cas4", 123}, {"Cas5", 124},
                                    {"PaperDeck", 161}, {"Manual", 7}, {"Env", 6}};

// Gives slot tables of different lengths one type, so that they can be indexed by number.
struct TrayTable {
  const TraySlot *rows;
  size_t count;
};
template <size_t N>
constexpr TrayTable tray_table(const TraySlot (&rows)[N]) {
  return {rows, N};
}
// Table n sits at index n - 1, because table 0 has rows of another type and is handled separately.
constexpr TrayTable kTrayTables[] = {tray_table(kSlotTable1), tray_table(kSlotTable2),
                                     tray_table(kSlotTable3), tray_table(kSlotTable4),
                                     tray_table(kSlotTable5), tray_table(kSlotTable6),
                                     tray_table(kSlotTable7)};

// Looks `key` up in input-slot table `table` and stores the row in `pq`;
// leaves no input slot when the table has no such row.
void set_input_slot(long table, std::string_view key, PrintQuality &pq) {
  // The record is cleared first because the function can run twice for one job, the second time
  // for interleaf sheets. Without this the second entry would be appended to the first.
  pq.has_input_slot = false;
  pq.input_slot_items.clear();
  if (table == 0) {
    for (const NamedSlot &row : kSlotTable0) {
      if (!equals_nocase(row.key, key)) continue;
      std::string_view source(row.source);
      // A named source is stored as 2, 0, the text length and the text: Manual becomes 2, 0, 4,
      // "TRAY". Its input_slot_count is 0, against 1 for a tray code.
      put_u8(pq.input_slot_items, 2);
      put_u8(pq.input_slot_items, 0);
      put_u8(pq.input_slot_items, static_cast<uint32_t>(source.size()));
      put_bytes(pq.input_slot_items, source);
      pq.input_slot_count = 0;
      pq.has_input_slot = true;
      return;
    }
    return;
  }
  // Requires a table number from 1 to 7; evaluate_print_quality replaces other numbers with 0
  // before the call.
  const TrayTable &trays = kTrayTables[table - 1];
  for (size_t i = 0; i < trays.count; ++i) {
    if (!equals_nocase(trays.rows[i].key, key)) continue;
    // A tray entry is three bytes: Cas2 in table 3 gives 121, 0, 0.
    put_u8(pq.input_slot_items, trays.rows[i].tray);
    put_u8(pq.input_slot_items, 0);
    put_u8(pq.input_slot_items, 0);
    pq.input_slot_count = 1;
    pq.has_input_slot = true;
    return;
  }
}

void evaluate_format(const job_params &params, int format, const option_list *options,
                     PrintQuality &pq) {
  // Format 3 is settled before the options are read, so QXTblFormat cannot change it.
  if (format == 3) {
    pq.format_code = 0x80;
    pq.format_text = "AdobePDF";
    return;
  }
  long index = format;
  if ((params.model_method2 & 0x4) != 0) index = option_decimal(options, "QXTblFormat", 0);
  if (index < 0 || index > 3) index = 0;  // the table has four rows
  pq.format_code = kFormats[index].code;
  pq.format_text = kFormats[index].text;
}

// An absent option and "None" both mean no booklet; any other text requests one.
bool booklet_requested(const option_list *options) {
  auto booklet = option_value(options, "Booklet");
  return booklet && !equals_nocase(*booklet, "None");
}

void evaluate_number_up(const option_list *options, const job_params &params, PrintQuality &pq) {
  auto number_up = option_value(options, "number-up");
  // Devices with bit 23 of model_method take the number as given, even for a booklet.
  if (booklet_requested(options) && (params.model_method & 0x800000) == 0) {
    if (!number_up) return;
    // A booklet puts two pages on each side of a sheet. No row is larger
    // than 32, so a number that cannot be doubled simply finds no row.
    long pages = decimal_value(*number_up);
    // decimal_value can return the largest long, for which the doubling below would overflow.
    if (pages < -1000 || pages > 1000) return;
    // For a booklet, number-up 4 is looked up as "8" and gives 5, and 9 is looked up as "18" and
    // gives 11.
    pq.number_up = lookup(kBookletNumberUp, std::to_string(2 * pages));
  } else {
    pq.number_up = lookup(kNumberUp, number_up);
  }
}

void evaluate_color(const option_list *options, const job_params &params, PrintQuality &pq) {
  pq.color_mode = lookup(kColorModes, option_value(options, "QXColorMode"));
  bool two_colors = (params.model_method & 0x10000) != 0;
  // A mono job stays mono, but an absent or unknown color mode (0) can still become two-color.
  if (pq.color_mode != 2 && two_colors && option_is(options, "QXNumberOfColors", "TwoColors")) {
    pq.color_mode = 5;
  }
  if (pq.color_mode == 5 && two_colors) {
    pq.color_with_black = lookup(kColorWithBlack, option_value(options, "QXColorToUseWithBlack"));
  }
}

void evaluate_binding(const option_list *options, const job_params &params, PrintQuality &pq) {
  // For a booklet on devices with bit 18, the edge word is fixed and the edge and shift options
  // are ignored.
  if (booklet_requested(options) && (params.model_method & 0x40000) != 0) {
    pq.bind_edge = 0x00030006;
    pq.bind_shift = 0;
    return;
  }
  bool negate = false;
  auto edge = option_value(options, "BindEdge");
  if (edge) {
    for (const BindRow &row : kBindEdges) {
      if (equals_nocase(row.key, *edge)) {
        pq.bind_edge = row.word;
        negate = row.negate_shift;
        break;
      }
    }
  }
  long limit = option_decimal(options, "QXMaxGutter", 30);
  long shift = option_decimal(options, "QXBindEdgeShift", 0);
  // The floor of 0 is applied after the limit, so a negative limit also ends in 0. The sign can
  // then come only from the edge: Right with a shift of 45 and a limit of 30 gives 30, then -30,
  // and is stored as -300.
  if (shift > limit) shift = limit;
  if (shift < 0) shift = 0;
  // Tenths of a millimetre must fit the 32-bit attribute (and the product
  // must not overflow) whatever limit the job names.
  if (shift > INT32_MAX / 10) shift = INT32_MAX / 10;
  if (negate) shift = -shift;
  pq.bind_shift = static_cast<int32_t>(10 * shift);
  // Bit 25 drops the shift but keeps the edge chosen above.
  if ((params.model_method & 0x2000000) != 0) pq.bind_shift = 0;
}

// Attribute 58: u8 code and, on devices that take them, the two resolutions.
struct ResolutionRow {
  const char *key;
  uint8_t code;
  uint16_t x, y;
};
constexpr ResolutionRow kOutputAdjustment[] = {{"True", 8, 600, 600}, {"False", 8, 600, 400}};
constexpr ResolutionRow kResolutionsInDpi[] = {{"600", 8, 600, 600}, {"1200", 8, 1200, 1200}};
// These rows carry a code alone, with both resolutions 0, whereas kResolutionsInDpi spells the
// resolutions out.
constexpr ResolutionRow kResolutionCodes[] = {
    {"300", 5, 0, 0}, {"600", 6, 0, 0}, {"1200", 7, 0, 0}};

// A match gives the code followed by both resolutions, even when these are 0; an unknown text
// gives nothing.
template <size_t N>
std::optional<Bytes> resolution_row(const ResolutionRow (&rows)[N], const std::string &value) {
  for (const ResolutionRow &row : rows) {
    if (!equals_nocase(row.key, value)) continue;
    Bytes bytes;
    put_u8(bytes, row.code);
    put_u16(bytes, row.x);
    put_u16(bytes, row.y);
    return bytes;
  }
  return std::nullopt;
}

void evaluate_resolution(const option_list *options, const job_params &params, PrintQuality &pq) {
  // QXOutputAdjustment takes precedence by being present: even a text without a row keeps
  // Resolution from being read.
  if (auto adjustment = option_value(options, "QXOutputAdjustment")) {
    pq.resolution = resolution_row(kOutputAdjustment, *adjustment);
  } else if (auto resolution = option_value(options, "Resolution")) {
    pq.resolution = (params.model_method2 & 0x40) != 0
                        ? resolution_row(kResolutionsInDpi, *resolution)
                        : resolution_row(kResolutionCodes, *resolution);
  }
}

void evaluate_toner_saving(const option_list *options, const job_params &params, PrintQuality &pq) {
  pq.toner_saving = lookup(kTonerSaving, option_value(options, "QXTonerSaving"));
  // On devices with bit 11, Mode2 turns toner saving on over an explicit "False".
  if ((params.model_method & 0x800) != 0 && option_is(options, "QXSpecialPrintMode", "Mode2")) {
    pq.toner_saving = 2;
  }
  // Draft mode counts only when nothing was decided so far. "False" is stored as 1, so an explicit
  // "False" is not overridden by QXDraftMode.
  if (pq.toner_saving == 0)
    pq.toner_saving = lookup(kTonerSaving, option_value(options, "QXDraftMode"));
}

void evaluate_page_size(const option_list *options, PrintQuality &pq) {
  auto page_size = option_value(options, "PageSize");
  if (!page_size) return;
  std::string name = *page_size;
  auto converted = option_value(options, "QX_PDL_ConvertUserPaper");
  if (converted) {
    std::string_view list(*converted);
    while (true) {
      size_t comma = list.find(',');
      // List entries are compared with exact case. For the last entry comma is npos, and substr
      // then returns the rest of the list. With "A3,B4" and page size B4, the first round drops
      // "A3," and the second one matches.
      if (list.substr(0, comma) == *page_size) {
        name = "Custom";
        long width = option_decimal(options, "QXConvertUserPaperWidthMM", 0);
        long length = option_decimal(options, "QXConvertUserPaperLengthMM", 0);
        pq.custom_width = static_cast<int32_t>(width < 0 ? 0 : width);
        pq.custom_length = static_cast<int32_t>(length < 0 ? 0 : length);
        break;
      }
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  // A converted size is looked up as Custom and gives 19, with its dimensions in custom_width and
  // custom_length.
  pq.page_size = page_size_code(name);
}

void evaluate_interleaf(const option_list *options, const job_params &params, PrintQuality &pq) {
  auto sheet = option_value(options, "QXInterleafSheet");
  if (!sheet) return;
  if (equals_nocase(*sheet, "True")) {
    pq.interleaf_kind = 3;
    pq.interleaf_row[1] = 0x0B;
    pq.interleaf_media = media_code(options, params, option_value(options, "QXInterleafMediaType"));
    // The kind ends as 3 only if QXInterleafPrint is "True"; any other text, or no option, gives
    // 2.
    auto print = option_value(options, "QXInterleafPrint");
    if (print)
      pq.interleaf_kind = equals_nocase(*print, "True") ? 3 : 2;
    else
      pq.interleaf_kind = 2;
  } else if (equals_nocase(*sheet, "False") || equals_nocase(*sheet, "None")) {
    pq.interleaf_kind = 1;
    pq.interleaf_row[1] = 0x0C;
    // Passing no media type yields the "no media" code, 0xFF or, on devices with model_method bit
    // 3, 0xFE.
    pq.interleaf_media = media_code(options, params, std::nullopt);
  } else {
    // An unknown text leaves has_interleaf false, while "False" and "None" do produce a row, of
    // kind 1.
    return;
  }
  pq.interleaf_row[0] = 0x05;
  pq.interleaf_row[2] = 0;
  pq.has_interleaf = true;
}

}  // namespace

constexpr long kMaxCopies = 65535;

// With the default limit, 5000 becomes 2000, while 0 or an unreadable number becomes 1. The lower
// bound is applied last, so a limit of 0 still gives one copy.
int requested_copies(const option_list *options) {
  auto copies = option_value(options, "QXCopies");
  if (!copies) return 1;
  long limit = option_decimal(options, "QXMaxCopies", 2000);
  long n = decimal_value(*copies);
  if (n > limit) n = limit;
  // The count travels in a 16-bit attribute, and with module-side collation
  // it is the number of times the envelope is replayed: a limit the job sets
  // above the field must neither wrap nor replay the job without end.
  if (n > kMaxCopies) n = kMaxCopies;
  if (n < 1) n = 1;
  return static_cast<int>(n);
}

void evaluate_print_quality(const option_list *options, const job_params &params, int format,
                            PrintQuality &pq) {
  pq = PrintQuality{};
  evaluate_format(params, format, options, pq);
  evaluate_number_up(options, params, pq);
  evaluate_color(options, params, pq);

  long slot_table = option_decimal(options, "QXTblInputSlot", 0);
  // Besides choosing a default, this keeps the index into kTrayTables within its seven entries.
  if (slot_table < 0 || slot_table > 7) slot_table = 0;
  auto slot = option_value(options, "InputSlot");
  // Devices with bit 19 get Auto whatever slot the job names, but a job without InputSlot still
  // gets no slot entry.
  if (slot) set_input_slot(slot_table, (params.model_method & 0x80000) ? "Auto" : *slot, pq);

  pq.copies = requested_copies(options);
  auto collate = option_value(options, "Collate");
  // On devices with bit 12, uncollated output is requested as grouping, so "False" gives 15
  // instead of 8.
  if (collate && (params.model_method & 0x1000) != 0 && equals_nocase(*collate, "False")) {
    collate = "Group";
  }
  pq.collate = lookup(kCollate, collate);

  pq.duplex = lookup(option_decimal(options, "QXTblDuplex", 0) == 1 ? kDuplex1 : kDuplex0,
                     option_value(options, "Duplex"));
  evaluate_binding(options, params, pq);
  evaluate_resolution(options, params, pq);
  evaluate_toner_saving(options, params, pq);

  pq.media = media_code(options, params, option_value(options, "MediaType"));
  evaluate_page_size(options, pq);
  evaluate_interleaf(options, params, pq);
  // Interleaf sheets come from the manual slot on devices that need it.
  if ((params.model_method & 0x400) != 0 && pq.has_interleaf && pq.interleaf_kind != 1) {
    // Replaces the slot stored from InputSlot, including an Auto forced by bit 19.
    set_input_slot(slot_table, "Manual", pq);
  }
  evaluate_image_settings(options, params, pq);
}

}  // namespace telv::module
