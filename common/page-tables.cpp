// Media names and custom sizes that an updf-mode MediaSize value may carry,
// with the PageSize values they stand for.
#include "common/option-list.h"

extern "C" {

const gluecode_page_name gluecode_page_name_table[] = {
    {"iso_a3_297x420mm", "A3"},
    {"iso_a4_210x297mm", "A4"},
    {"jis_b4_257x364mm", "B4"},
    {"jis_b5_182x257mm", "B5"},
    {"na_letter_8.5x11in", "Letter"},
    {"na_legal_8.5x14in", "Legal"},
    {"jpn_hagaki_100x148mm", "Postcard"},
    {"iso_a5_148x210mm", "A5"},
    {"iso_dl_110x220mm", "dl_envelope"},
    {"iso_b5_176x250mm", "envelope_b5"},
    {"iso_c5_162x229mm", "envelope_c5"},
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
    {nullptr, nullptr},
};

// Custom sizes in millimetres: the custom width is compared with the first
// number and the height with the second, as the rows stand.
const gluecode_page_size gluecode_page_size_table[] = {
    {"SRA3", 450, 320},      {"4x_postcard", 200, 296},       {"13x19", 482, 330},
    {"jenv_you2", 162, 114}, {"LongSheet_297x900", 297, 900}, {"LongSheet_297x1200", 297, 1200},
    {nullptr, 0, 0},
};

}  // extern "C"
