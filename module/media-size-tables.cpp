// The module's MediaSize translation: self-describing media names and custom
// sizes (in millimetres) mapped to PageSize values.
#include <cstdint>

#include "common/custom-size.h"
#include "module/attr-parser.h"

namespace telv::module {

namespace {

// Turns a media name into a PageSize value through two constant tables. The whole name is looked
// up first; only when that finds nothing, and the name starts with "custom", are its dimensions
// parsed and looked up in the second table. Both searches are linear and keep no state. The result
// points to a string literal, so the caller must not free it, and it is null when neither table
// matches.
struct MediaName {
  const char *media;
  const char *page_size;
};

// The dimensions in these names are plain text here and are never parsed. Two rows may therefore
// share a size, as the chou3 and you_chou3 envelopes do at 120x235 mm.
constexpr MediaName kMediaNames[] = {
    {"iso_a3_297x420mm", "A3"},
    {"iso_a4_210x297mm", "A4"},
    {"jis_b4_257x364mm", "B4"},
    {"jis_b5_182x257mm", "B5"},
    {"na_letter_8.5x11in", "Letter"},
    {"na_legal_8.5x14in", "Legal"},
    {"jpn_hagaki_100x148mm", "Postcard"},
    {"iso_a5_148x210mm", "A5"},
    {"iso_dl_110x220mm", "dl_envelope"},
    {"iso_b5_176x250mm", "Envelope_B5"},
    {"iso_c5_162x229mm", "Envelope_C5"},
    {"jpn_oufuku_148x200mm", "dbl_postcard"},
    {"na_number-10_4.125x9.5in", "Com10"},
    {"na_executive_7.25x10.5in", "Executive"},
    {"na_monarch_3.875x7.5in", "Monarch"},
    {"na_invoice_5.5x8.5in", "Statement"},
    {"na_ledger_11x17in", "Ledger"},
    {"jpn_you4_105x235mm", "jenv_you4"},
    {"jpn_kaku2_240x332mm", "jenv_kaku2"},
    {"jpn_chou3_120x235mm", "jenv_chou3"},
    {"jpn_chou4_90x205mm", "jenv_chou4"},
    {"jpn_chou40_90x225mm", "jenv_chou40"},
    {"na_arch-b_12x18in", "12x18"},
    {"jpn_you_chou3_120x235mm", "jenv_you_chou3"},
    {"iso_a6_105x148mm", "A6"},
    {"na_foolscap_8.5x13in", "Foolscap"},
    {"na_govt-legal_8x13in", "G_Legal"},
    {"jis_b6_128x182mm", "B6"},
    {"jis_b7_91x128mm", "B7"},
    {"jis_b8_64x91mm", "B8"},
    {"jpn_you6_98x190mm", "jenv_you6"},
    {"jpn_kaku3_216x277mm", "jenv_kaku3"},
    {"jpn_kaku4_197x267mm", "jenv_kaku4"},
    {"jpn_kaku5_190x240mm", "jenv_kaku5"},
    {"jpn_kaku7_142x205mm", "jenv_kaku7"},
    {"jpn_kaku8_119x197mm", "jenv_kaku8"},
    {"oe_photo-l_3.5x5in", "l"},
    {"na_index-4x6_4x6in", "4x6in"},
    {"oe_square-photo_5x5in", "5x5in"},
    {"na_5x7_5x7in", "5x7in"},
    {"na_govt-letter_8x10in", "8x10in"},
    {"oe_inch-7x-10_7x10in", "7x10in"},
};

struct CustomSize {
  const char *page_size;
  int first;   // compared with the width
  int second;  // compared with the height
};

// Orientation counts, since width and height are not swapped: 450x320 gives "SRA3", but 320x450
// finds nothing. Each pair must stay unique, because the first matching row wins.
constexpr CustomSize kCustomSizes[] = {
    {"SRA3", 450, 320},
    {"4x_postcard", 200, 296},
    {"13x19", 482, 330},
    {"jenv_you2", 162, 114},
    {"Index_3x5", 127, 76},
    {"8K", 270, 390},
    {"16K", 195, 270},
    {"Oficio", 216, 318},
    {"A_Oficio", 220, 340},
    {"B_Oficio", 216, 355},
    {"E_Oficio", 220, 320},
    {"M_Oficio", 216, 341},
    {"A_Letter", 220, 280},
    {"G_Letter", 203, 267},
    {"I_Legal", 215, 345},
    {"F4A", 216, 343},
    {"A_Foolscap", 206, 337},
    {"LongSheet_297x900", 297, 900},
    {"LongSheet_297x1200", 297, 1200},
    {"B6H", 64, 182},
    {"jenv_you1", 120, 176},
    {"jenv_you3", 98, 148},
    {"jenv_kaku6", 162, 229},
    {"businesscard", 55, 91},
    {"square89", 89, 89},
    {"2l", 127, 178},
    {"jenv_kaku20", 229, 324},
};

}  // namespace

const char *module_page_size_for_media(std::string_view media) {
  for (const MediaName &row : kMediaNames) {
    if (media == row.media) return row.page_size;
  }
  // A standard name missing from the first table ends here, even if its dimensions appear in the
  // second.
  if (!media.starts_with("custom")) return nullptr;
  auto size = custom_size_mm(media);
  if (!size) return nullptr;
  for (const CustomSize &row : kCustomSizes) {
    // There is no tolerance: 216x341 is "M_Oficio", 216x343 is "F4A", and 216x342 gives null.
    if (size->first == row.first && size->second == row.second) return row.page_size;
  }
  return nullptr;
}

}  // namespace telv::module
