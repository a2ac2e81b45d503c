// Lookup tables of the print-quality settings: media codes, page size codes.
#include <optional>
#include <string>
#include <string_view>

#include "module/option-store.h"
#include "module/print-quality.h"

namespace telv::module {

namespace {

// Translates media and page size names into numeric codes by scanning constant tables without
// regard to ASCII case. media_code takes a code from the base table and then lets the tables
// selected by the bits of QXTblMediaType replace it, while page_size_code needs a single lookup. A
// name found in no consulted table gives 0 in both.
struct CodeRow {
  const char *key;
  int code;
};

// Several names share a code, such as RECYCLED and RECYCLED1 with 11, so a code cannot be turned
// back into a name. Auto has 255, the value media_code also uses for an absent option, so both are
// changed to 254 on devices with model_method bit 3. Names missing here, such as HEAVY3, can still
// get a code from an override table.
constexpr CodeRow kBaseMedia[] = {
    {"Auto", 255},
    {"None", 254},
    {"PlainPaper", 3},
    {"RECYCLED", 11},
    {"RECYCLED1", 11},
    {"RECYCLED2", 55},
    {"RECYCLED3", 56},
    {"RECYCLED4", 57},
    {"COLOR", 12},
    {"COLOR1", 12},
    {"COLOR2", 114},
    {"PREPUNCHED", 18},
    {"PREPUNCHED1", 18},
    {"PREPUNCHED2", 76},
    {"LHEAD", 16},
    {"LHEADPLAIN", 48},
    {"LHEADHEAVY", 16},
    {"LHEAD1", 137},
    {"LHEAD2", 138},
    {"LHEAD3", 139},
    {"LHEAD4", 140},
    {"LHEAD5", 141},
    {"LHEAD6", 142},
    {"LHEAD7", 143},
    {"BOND", 33},
    {"BOND1", 33},
    {"BOND2", 112},
    {"BOND3", 113},
    {"HEAVY", 8},
    {"HEAVY1", 8},
    {"HEAVY2", 9},
    {"OHP", 4},
    {"COATED", 13},
    {"LABELS", 7},
    {"TRACING", 20},
    {"POSTCARD", 25},
    {"ENVELOPE", 6},
    {"ENVELOPE1", 6},
    {"ENVELOPE2", 92},
    {"EnvelopeH", 92},
    {"MEDICINEENVELOPE", 156},
    {"CoatedPaper", 36},
    {"TAB", 34},
    {"TAB1", 34},
    {"TAB2", 49},
    {"TAB3", 127},
    {"TAB4", 128},
    {"GLOSSY", 39},
    {"JAPANESE", 43},
    {"PlainPaperL", 26},
    {"PlainPaperL2", 91},
    {"PlainPaperL3", 129},
    {"ThickPaperH", 22},
    {"HEAVYL", 19},
    {"EMBOSS1", 67},
    {"EMBOSS2", 68},
    {"EMBOSS3", 69},
    {"EMBOSS4", 70},
    {"EMBOSS5", 71},
    {"EMBOSS6", 72},
    {"EMBOSS7", 73},
    {"EMBOSS8", 115},
    {"MATTECOATEDF1", 121},
    {"MATTECOATEDF2", 133},
    {"MATTECOATEDF3", 146},
    {"MATTECOATED1", 105},
    {"MATTECOATED2", 106},
    {"MATTECOATED3", 107},
    {"MATTECOATED4", 108},
    {"MATTECOATED5", 109},
    {"MATTECOATED6", 110},
    {"MATTECOATED7", 122},
    {"MATTECOATED8", 123},
    {"MATTECOATED9", 124},
    {"VELLUM1", 74},
    {"VELLUM2", 75},
    {"VELLUM3", 111},
    {"1SIDECOATEDF1", 96},
    {"1SIDECOATEDF2", 97},
    {"1SIDECOATEDF3", 144},
    {"1SIDECOATED1", 78},
    {"1SIDECOATED2", 79},
    {"1SIDECOATED3", 80},
    {"1SIDECOATED4", 81},
    {"1SIDECOATED5", 82},
    {"2SIDECOATEDF1", 99},
    {"2SIDECOATEDF2", 100},
    {"2SIDECOATEDF3", 145},
    {"2SIDECOATED1", 84},
    {"2SIDECOATED2", 85},
    {"2SIDECOATED3", 86},
    {"2SIDECOATED4", 87},
    {"2SIDECOATED5", 88},
    {"ROUGH", 19},
    {"ROUGH1", 19},
    {"ROUGH2", 102},
    {"ROUGH3", 103},
    {"PlainPaper1", 3},
    {"PlainPaper2", 26},
    {"PlainPaper3", 93},
    {"PlainPaper4", 132},
    {"PlainPaperH", 26},
    {"THIN1", 10},
    {"THIN2", 91},
    {"CARBONLESS", 101},
    {"CLEARFILM", 125},
    {"MATTEPHOTO", 131},
    {"SYNPP", 135},
    {"SYNPES", 136},
    {"TRANSLUCENTFILM", 126},
    {"MAGNETIC", 157},
    {"WATERPROOF", 158},
    {"PopBoard", 162},
    {"IJGlossyPostcard", 169},
    {"IJPostcard", 168},
    {"SemiGlossy", 165},
    {"GlossyGold", 163},
    {"GlossyPaper", 130},
    {"Luster", 164},
    {"GreetingCard", 170},
    {"GlossyLabel", 161},
    {"HighRes", 166},
    {"CardStock", 21},
    {"PostcardAddress", 167},
    {"DeliverySlip", 159},
    {"MatteLabel", 160},
};

// Override tables selected by the bits of QXTblMediaType.
constexpr CodeRow kMediaBit0[] = {{"HEAVY1", 8}, {"HEAVY2", 42}};
// HEAVY2 moves from 9 to 47, and HEAVY3 and HEAVY4 gain codes. The HEAVY1 row repeats the base
// code but has an effect: finding it ends the search, so bit 5 cannot turn HEAVY1 into 26.
constexpr CodeRow kMediaBit1[] = {{"HEAVY1", 8}, {"HEAVY2", 47}, {"HEAVY3", 42}, {"HEAVY4", 54}};
// Bits 4 and 14 also select a code for PlainPaperL; when bit 2 is set, its 10 wins because this
// table is consulted before theirs.
constexpr CodeRow kMediaBit2[] = {{"PlainPaperL", 10}};
// The rows equal those of bit 0, so setting this bit beside bit 0 changes nothing.
constexpr CodeRow kMediaBit3[] = {{"HEAVY1", 8}, {"HEAVY2", 42}};
constexpr CodeRow kMediaBit4[] = {{"PlainPaper", 3}, {"PlainPaperL", 10}, {"PlainPaperL2", 26}};
// HEAVY1 becomes 26 here and code 8 moves to HEAVY2, so the same name stands for a different code
// than under bits 0, 1, 3, 7 and 18.
constexpr CodeRow kMediaBit5[] = {{"HEAVY1", 26}, {"HEAVY2", 8},  {"HEAVY3", 47},
                                  {"HEAVY4", 42}, {"HEAVY5", 54}, {"HEAVY6", 53}};
constexpr CodeRow kMediaBit6[] = {{"CoatedPaper", 77}};
// Matches the table of bit 1 without HEAVY4; that name finds no row here, and the search goes on
// to bit 18 if it is set.
constexpr CodeRow kMediaBit7[] = {{"HEAVY1", 8}, {"HEAVY2", 47}, {"HEAVY3", 42}};
constexpr CodeRow kMediaBit8[] = {{"ThickPaperH", 42}};
// Bit 8 has the same single key and comes first, so with both bits set ThickPaperH is 42, not 47.
constexpr CodeRow kMediaBit9[] = {{"ThickPaperH", 47}};
constexpr CodeRow kMediaBit10[] = {{"HEAVYL", 8}};
// Three plain papers change place: PlainPaper1 goes from 3 to 10, PlainPaper2 from 26 to 3 and
// PlainPaper3 from 93 to 26. PlainPaper4 keeps its base code of 132.
constexpr CodeRow kMediaBit11[] = {{"PlainPaper1", 10}, {"PlainPaper2", 3}, {"PlainPaper3", 26}};
// Numbers 1 to 5 get a code one lower than in the base table (1SIDECOATED1 is 77 instead of 78),
// and numbers 6 to 9 are added. The names with an F before the number are not affected.
constexpr CodeRow kMediaBit12[] = {
    {"1SIDECOATED1", 77}, {"1SIDECOATED2", 78}, {"1SIDECOATED3", 79},
    {"1SIDECOATED4", 80}, {"1SIDECOATED5", 81}, {"1SIDECOATED6", 82},
    {"1SIDECOATED7", 90}, {"1SIDECOATED8", 95}, {"1SIDECOATED9", 119}};
// Same pattern as for one-sided coating: 2SIDECOATED1 drops from 84 to 83, and numbers 6 to 9
// exist only here.
constexpr CodeRow kMediaBit13[] = {
    {"2SIDECOATED1", 83}, {"2SIDECOATED2", 84}, {"2SIDECOATED3", 85},
    {"2SIDECOATED4", 86}, {"2SIDECOATED5", 87}, {"2SIDECOATED6", 88},
    {"2SIDECOATED7", 89}, {"2SIDECOATED8", 98}, {"2SIDECOATED9", 120}};
constexpr CodeRow kMediaBit14[] = {{"PlainPaperL", 91}};
constexpr CodeRow kMediaBit15[] = {{"RECYCLED3", 57}};
// With bits 15 and 16 both set, RECYCLED3 is 57 from the earlier table, while RECYCLED4 still gets
// 147 from this one.
constexpr CodeRow kMediaBit16[] = {{"RECYCLED3", 58}, {"RECYCLED4", 147}};
// The three bond papers take the codes that ROUGH1, ROUGH2 and ROUGH3 have in the base table.
constexpr CodeRow kMediaBit17[] = {{"BOND1", 19}, {"BOND2", 102}, {"BOND3", 103}};
// Agrees with bit 1 on HEAVY1 to HEAVY4 and extends the series to HEAVY9.
constexpr CodeRow kMediaBit18[] = {{"HEAVY1", 8},   {"HEAVY2", 47},  {"HEAVY3", 42},
                                   {"HEAVY4", 54},  {"HEAVY5", 53},  {"HEAVY6", 94},
                                   {"HEAVY7", 117}, {"HEAVY8", 118}, {"HEAVY9", 134}};

// Joins a row array to the bit that selects it. The arrays differ in length, so the count has to
// travel with the pointer.
struct OverrideTable {
  int bit;
  const CodeRow *rows;
  size_t count;
};

// The row count is deduced from the array, so adding a row to a table needs no change elsewhere.
template <size_t N>
constexpr OverrideTable table_for(int bit, const CodeRow (&rows)[N]) {
  return {bit, rows, N};
}

// In the order the device consults them: bit 6 comes before bit 5.
constexpr OverrideTable kMediaOverrides[] = {
    table_for(0, kMediaBit0),   table_for(1, kMediaBit1),   table_for(2, kMediaBit2),
    table_for(3, kMediaBit3),   table_for(4, kMediaBit4),   table_for(6, kMediaBit6),
    table_for(5, kMediaBit5),   table_for(7, kMediaBit7),   table_for(8, kMediaBit8),
    table_for(9, kMediaBit9),   table_for(10, kMediaBit10), table_for(11, kMediaBit11),
    table_for(12, kMediaBit12), table_for(13, kMediaBit13), table_for(14, kMediaBit14),
    table_for(15, kMediaBit15), table_for(16, kMediaBit16), table_for(17, kMediaBit17),
    table_for(18, kMediaBit18),
};

// Case is ignored, so "A4" finds the "a4" row. The codes need 16 bits because None is 65534.
// Unknown has 0, the same result as a name without a row.
constexpr CodeRow kPageSizes[] = {
    {"None", 65534},
    {"Unknown", 0},
    {"A3", 1},
    {"a4", 2},
    {"a5", 3},
    {"a6", 4},
    {"b4", 6},
    {"b5", 7},
    {"b6", 8},
    {"B6H", 16},
    {"B7", 9},
    {"B8", 17},
    {"Executive", 10},
    {"ledger", 11},
    {"11x17", 11},
    {"legal", 12},
    {"letter", 13},
    {"Statement", 60},
    {"postcard", 14},
    {"dbl_postcard", 15},
    {"4x_postcard", 55},
    {"Com10", 22},
    {"Monarch", 23},
    {"dl_envelope", 24},
    {"Envelope_B5", 25},
    {"Envelope_C5", 21},
    {"jenv_you1", 151},
    {"jenv_you2", 28},
    {"jenv_you3", 153},
    {"jenv_you4", 26},
    {"jenv_you6", 156},
    {"jenv_kaku2", 27},
    {"jenv_kaku3", 173},
    {"jenv_kaku4", 174},
    {"jenv_kaku5", 175},
    {"jenv_kaku6", 176},
    {"jenv_kaku7", 177},
    {"jenv_kaku8", 178},
    {"jenv_kaku20", 179},
    {"jenv_chou3", 193},
    {"jenv_chou4", 194},
    {"jenv_chou40", 220},
    {"SRA3", 74},
    {"12x18", 102},
    {"13x19", 111},
    {"Index_3x5", 64},
    {"businesscard", 18},
    {"square89", 139},
    {"l", 72},
    {"2l", 73},
    {"4x6in", 65},
    {"5x5in", 140},
    {"5x7in", 136},
    {"8x10in", 101},
    {"7x10in", 141},
    {"jenv_you_chou3", 213},
    {"8k", 211},
    {"16k", 212},
    {"foolscap", 61},
    {"Oficio", 62},
    {"A_Oficio", 205},
    {"B_Oficio", 204},
    {"E_Oficio", 203},
    {"M_Oficio", 210},
    {"A_Letter", 206},
    {"G_Letter", 208},
    {"G_Legal", 209},
    {"I_Legal", 215},
    {"F4A", 214},
    {"A_Foolscap", 202},
    {"LongSheet_297x900", 75},
    {"LongSheet_297x1200", 76},
    {"Custom", 19},
};

// A missing key gives nullopt, which leaves the default to the caller.
template <size_t N>
std::optional<int> find_code(const CodeRow (&rows)[N], std::string_view key) {
  for (const CodeRow &row : rows) {
    if (equals_nocase(row.key, key)) return row.code;
  }
  return std::nullopt;
}

}  // namespace

// An absent media type skips the tables and keeps 0xFF. As an example, HEAVY2 with QXTblMediaType
// 2 starts as 9 from the base table, then bit 1 selects a table that makes it 47.
uint8_t media_code(const option_list *options, const job_params &params,
                   const std::optional<std::string> &media_type) {
  int code = 0xFF;
  if (media_type) {
    code = find_code(kBaseMedia, *media_type).value_or(0);
    long bits = option_decimal(options, "QXTblMediaType", 0);
    for (const OverrideTable &table : kMediaOverrides) {
      if ((bits & (1L << table.bit)) == 0) continue;
      // Zero stands for "no row", which works because no override row has the code 0; such a row
      // would be passed over.
      int found = 0;
      for (size_t i = 0; i < table.count; ++i) {
        if (equals_nocase(table.rows[i].key, *media_type)) {
          found = table.rows[i].code;
          break;
        }
      }
      // The first selected table that knows the name decides. A selected table without it leaves
      // the code alone and lets the search go on.
      if (found != 0) {
        code = found;
        break;
      }
    }
  }
  // Devices with the extended media list (model_method bit 3) read 0xFF as
  // a real media; "no media" is 0xFE for them.
  if (code == 0xFF && (params.model_method & 0x8) != 0) code = 0xFE;
  // The codes in the media tables do not exceed 255, so the cast loses nothing; a new row has to
  // keep to that.
  return static_cast<uint8_t>(code);
}

uint16_t page_size_code(std::string_view name) {
  return static_cast<uint16_t>(find_code(kPageSizes, name).value_or(0));
}

}  // namespace telv::module
