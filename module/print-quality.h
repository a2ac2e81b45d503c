// The print-quality record: the page-level settings of a job (paper, media,
// colour, duplex, binding, resolution, copies and the image-processing
// settings), evaluated once at StartOutput and turned into the page section.
#ifndef TELV_MODULE_PRINT_QUALITY_H
#define TELV_MODULE_PRINT_QUALITY_H

#include <cstdint>
#include <optional>
#include <string>

#include "common/option-list.h"
#include "module/bytes.h"
#include "module/job-params.h"
#include "module/out-chain.h"

namespace telv::module {

// Shift of the print start position (attributes 2040, 2041 and 2313).
struct PrintPosition {
  int32_t a = 0, b = 0, c = 0, d = 0;
};

struct PrintQuality {
  // Attribute 46: format code and optional text.
  uint8_t format_code = 0;
  std::string format_text;

  uint8_t color_mode = 0;    // 2104; 0 none
  uint8_t toner_saving = 0;  // 2138
  uint8_t number_up = 0;     // 2229
  int copies = 1;            // 2007
  uint8_t collate = 0;       // 2007 and the document's 2008
  uint8_t duplex = 0;        // 2015
  uint32_t bind_edge = 0;    // 2016 (low byte), 2192 (third byte)
  int32_t bind_shift = 0;    // 2017, tenths of a millimetre

  // Input slot: count 0 means one item sent as 2030, else 2158 with the count.
  bool has_input_slot = false;
  uint8_t input_slot_count = 0;
  Bytes input_slot_items;  // u8 kind, u8 parameter, u8 n, n bytes per item

  std::optional<Bytes> resolution;  // 58: u8, u16, u16

  uint8_t media = 0;         // 2029, 2194
  uint16_t page_size = 0;    // 2029, 2194
  int32_t custom_width = 0;  // millimetres, for page size 19 (Custom)
  int32_t custom_length = 0;

  // Interleaf sheet (2112): kind, three row bytes, media code.
  bool has_interleaf = false;
  uint8_t interleaf_kind = 0;
  uint8_t interleaf_row[3] = {0, 0, 0};
  uint8_t interleaf_media = 0;

  uint8_t color_with_black = 0;  // 308

  // Image and colour processing. Optional fields hold the complete value
  // bytes of their attribute as it is sent; byte fields are left out at 0.
  std::optional<Bytes> pure_black;           // 2286
  std::optional<Bytes> rgb_matching;         // 2199
  std::optional<Bytes> profiles;             // 2251
  std::optional<Bytes> output_profile;       // 2252
  std::optional<Bytes> black_overprint;      // 2256
  std::optional<Bytes> black_substitute;     // 2255
  std::optional<Bytes> halftone;             // 2198
  uint8_t color_matching_mode = 0;           // 2250
  std::optional<Bytes> image_special;        // 2305
  uint8_t image_refinement = 0;              // 2093
  std::optional<Bytes> gradation_smoothing;  // 2257
  uint8_t line_refinement = 0;               // 2179
  std::optional<Bytes> special_mode2;        // 2259 (first form)
  std::optional<Bytes> advanced_smoothing;   // 2341
  uint8_t ohp_mode = 0;                      // 2281
  uint8_t spot_color = 0xFF;                 // 2254; 0xFF none
  std::optional<PrintPosition> print_position;
  std::optional<Bytes> sharpness;           // 3040
  uint8_t image_compression = 0;            // 2327
  uint8_t line_control = 0;                 // 2370
  uint8_t toner_volume = 0;                 // 2371
  uint8_t toner_density = 0;                // 2259 (second form)
  uint8_t color_device = 0;                 // 1 on a colour device
  uint8_t special_print_mode = 0;           // 2417
  uint8_t special_smooth = 0;               // 2415
  std::optional<Bytes> special_adjustment;  // 2418
  uint8_t hyper_sharpness = 0;              // 2340
  uint8_t width_adjustment = 0;             // 2427
  uint8_t optimize_image_comp = 0;          // 2426
  std::optional<Bytes> color_toner_volume;  // 2305 (second)
  uint8_t barcode_mode = 0;                 // 2468
  uint8_t print_grade = 0;                  // 2042
};

// What the page section hands to the document section.
struct PageSectionResult {
  uint8_t collate = 0;
  int page_copies = 1;
};

// Fills `pq` from the option store, the job parameter block and the
// module's format argument.
void evaluate_print_quality(const option_list *options, const job_params &params, int format,
                            PrintQuality &pq);

// The image and colour processing fields of `pq` (called by
// evaluate_print_quality after the media code is known).
void evaluate_image_settings(const option_list *options, const job_params &params,
                             PrintQuality &pq);

// The media code of a media type value (nothing: no media type).
uint8_t media_code(const option_list *options, const job_params &params,
                   const std::optional<std::string> &media_type);

// The copy count: QXCopies capped at QXMaxCopies (2000), at least 1; 1
// when absent.
int requested_copies(const option_list *options);

// Code of a PageSize name (0 when unknown).
uint16_t page_size_code(std::string_view name);

// The page chain: PAGE_START and the PAGE_ATTR packets. Nothing when
// PAGE_START or the format attribute cannot be built.
std::optional<OutChain> build_page_section(const PrintQuality &pq, const job_params &params,
                                           PageSectionResult *result);

}  // namespace telv::module

#endif
