// Keys of the CUPS option IDs and the value vocabularies of the CUPS
// option sets.
#include "panel/uictltelvr.h"

extern "C" {

// Constant tables of option keys and values, each closed by a null entry so that loops can run
// without a count. In the common, image, text and HP-GL key tables the position is part of the
// option ID: "gamma" at position 7 makes kelpanIDtoKey(2008) return it. Inserting or reordering
// keys therefore changes the IDs of those behind, and a longer table also needs the fixed count in
// its IDto function raised.
const char *const items_table_common[11] = {"QXCopies",       "page-set",  "page-ranges",
                                            "outputorder",    "number-up", "orientation-requested",
                                            "brightness",     "gamma",     "job-sheets-start",
                                            "job-sheets-end", nullptr};
const char *const items_table_image[7] = {
    "hue", "saturation", "ppi", "scaling", "natural-scaling", "position", nullptr};
const char *const items_table_text[9] = {"cpi",         "lpi",         "columns",
                                         "page-left",   "page-right",  "page-top",
                                         "page-bottom", "prettyprint", nullptr};
const char *const items_table_hpgl[4] = {"blackplot", "fitplot", "penwidth", nullptr};
// This count leaves out the closing null, whereas the three below include it.
const int32_t items_table_common_num = 10;
const int32_t items_table_image_num = 7;
const int32_t items_table_text_num = 9;
const int32_t items_table_hpgl_num = 4;

// Read by is_comma_chg_opt_name, which compares with exact case and stops at the null.
const char *const comma_chg_opt_name[8] = {
    "QXBindEdgeShift",   "QXShiftFrShortEdge", "QXShiftFrLongEdge", "QXShiftBkShortEdge",
    "QXShiftBkLongEdge", "QXGutterShiftNum",   "QXAdjustTrimNum",   nullptr};

// Pairs a label with its value; a pair of nulls ends the table.
const NupTextValue NupTextValue_table[7] = {{"1 Page per Sheet", "1"}, {"2 Page per Sheet", "2"},
                                            {"4 Page per Sheet", "4"}, {"6 Page per Sheet", "6"},
                                            {"9 Page per Sheet", "9"}, {"16 Page per Sheet", "16"},
                                            {nullptr, nullptr}};
const char *const g_banner_option[8] = {"none",         "standard",  "classified",   "secret",
                                        "confidential", "topsecret", "unclassified", nullptr};
const char *const g_filter_options[5] = {"None", "Image file options", "Text file options",
                                         "HP-GL/2 options", nullptr};
const char *const g_position_options[10] = {"top-left",     "left",   "bottom-left", "top",
                                            "center",       "bottom", "top-right",   "right",
                                            "bottom-right", nullptr};
const char *const g_pageset_options[5] = {"all", "odd", "even", "range", nullptr};

}  // extern "C"
