// The page section: PAGE_START and one PAGE_ATTR packet per print-quality
// setting.
#include "module/image-settings.h"
#include "module/print-quality.h"
#include "module/section-builder.h"

namespace telv::module {

namespace {

// Turns a filled PrintQuality record into the page chain: kPageStart, the format attribute 46,
// then one kPageAttr packet per setting in a fixed order. The value helpers lay out the attributes
// that have several fields, and build_page_section decides which of them are sent. The image
// fields are filled earlier through evaluate_image_settings. The collate code and page copy count
// are handed back for the document section, which completes the copy handling.
Bytes u8_value(uint8_t v) {
  return Bytes{v};
}

// The paper attribute 2029: media, size code and the custom size.
Bytes paper_value(const PrintQuality &pq, const job_params &params) {
  Bytes v;
  // Devices with model_method bit 0 get 0xFF in place of the media code.
  put_u8(v, (params.model_method & 0x1) ? 0xFF : pq.media);
  put_u8(v, 0xFE);
  put_u16(v, pq.page_size);
  // Width and length count only for page size 19; for other sizes they go out as 0, even if the
  // record still holds values.
  bool custom = pq.page_size == 19;
  put_u32(v, custom ? static_cast<uint32_t>(pq.custom_width) : 0);
  put_u32(v, custom ? static_cast<uint32_t>(pq.custom_length) : 0);
  put_u8(v, 3);
  return v;
}

// Attribute 2194 for the special media of devices with model_method bit 4.
Bytes special_media_value(const PrintQuality &pq) {
  Bytes v;
  put_u8(v, 3);
  put_u8(v, 0);
  put_u16(v, 0);
  put_u32(v, 0);
  put_u8(v, 12);
  put_u8(v, 0);
  put_u8(v, 0);
  // The real media code goes here even when bit 0 of model_method makes attribute 2029 carry 0xFF.
  put_u8(v, pq.media);
  put_u8(v, 0xFE);
  put_u16(v, pq.page_size);
  put_u32(v, 0);
  put_u32(v, 0);
  put_u8(v, 3);
  return v;
}

Bytes interleaf_value(const PrintQuality &pq) {
  Bytes v;
  put_u8(v, pq.interleaf_kind);
  for (uint8_t b : pq.interleaf_row) put_u8(v, b);
  put_u8(v, 0);  // no text
  put_u8(v, pq.interleaf_media);
  put_u8(v, 0xFE);
  // The sheet does not take the job's page size: this fixed code stands in the size field, with
  // zero width and length.
  put_u16(v, 0xFFFE);
  put_u32(v, 0);
  put_u32(v, 0);
  put_u8(v, 3);
  return v;
}

// A colour job on a colour device gets one pair for each of four colour codes, other jobs a single
// pair for code 1. Density 5 gives 4, 1,5, 7,5, 8,5, 9,5 in the first case and 1, 1,5 in the
// second.
Bytes toner_density_value(const PrintQuality &pq) {
  Bytes v;
  const uint8_t t = pq.toner_density;
  if (pq.color_mode != 0 && pq.color_device == 1) {
    put_u8(v, 4);
    for (uint8_t colour : {1, 7, 8, 9}) {
      put_u8(v, colour);
      put_u8(v, t);
    }
  } else {
    put_u8(v, 1);
    put_u8(v, 1);
    put_u8(v, t);
  }
  return v;
}

}  // namespace

// Image and colour processing settings of the print-quality record. A job
// without those options leaves them all out (spot colour 0xFF, everything
// else empty), which the record's defaults already say.
void evaluate_image_settings(const option_list *options, const job_params &params,
                             PrintQuality &pq) {
  image_settings_evaluate(options, params, &pq);
}

// Fails only while the opening packet or attribute 46 is built, and then leaves `result`
// untouched. `result` may be null.
std::optional<OutChain> build_page_section(const PrintQuality &pq, const job_params &params,
                                           PageSectionResult *result) {
  OutChain chain;
  Bytes start;
  put_u32(start, 0);
  if (!add_packet(chain, kPageStart, 0, start, params)) return std::nullopt;

  Bytes format;
  put_u8(format, pq.format_code);
  put_u8(format, static_cast<uint32_t>(pq.format_text.size()));
  put_bytes(format, pq.format_text);
  put_u8(format, 0);
  if (!add_attribute(chain, kPageAttr, {46, format}, params)) return std::nullopt;

  // The outcome is ignored on purpose of the chain's continuity: an attribute that cannot be built
  // is missing, and the later ones still follow.
  auto add = [&](uint16_t id, Bytes value) {
    add_attribute(chain, kPageAttr, {id, std::move(value)}, params);
  };
  auto add_opt = [&](uint16_t id, const std::optional<Bytes> &value) {
    if (value) add(id, *value);
  };
  // Zero means "not set", so a setting whose 0 must reach the device cannot use this helper.
  auto add_u8 = [&](uint16_t id, uint8_t value) {
    if (value != 0) add(id, u8_value(value));
  };

  add_u8(2104, pq.color_mode);
  add_u8(2229, pq.number_up);

  // Collating devices make the copies from one set of pages.
  int page_copies = (pq.collate & ~0x08) != 0 ? 1 : pq.copies;
  // With 3 copies, collate 0 or 0x08 sends 3 here and collate 1 sends 1. The attribute is sent
  // even when the count is 1.
  Bytes copies;
  put_u16(copies, static_cast<uint32_t>(page_copies));
  add(2007, copies);
  if (result != nullptr) {
    result->collate = pq.collate;
    result->page_copies = page_copies;
  }

  add_u8(2015, pq.duplex);
  // The edge word holds two codes: 0x00020001 sends 1 as 2016 and 2 as 2192. Once an edge is set,
  // all three attributes go out, even with a zero shift; a negative shift travels as two's
  // complement.
  if (pq.bind_edge != 0) {
    add(2016, u8_value(static_cast<uint8_t>(pq.bind_edge)));
    add(2192, u8_value(static_cast<uint8_t>(pq.bind_edge >> 16)));
    Bytes shift;
    put_u32(shift, static_cast<uint32_t>(pq.bind_shift));
    add(2017, shift);
  }
  if (pq.has_input_slot) {
    if (pq.input_slot_count == 0) {
      add(2030, pq.input_slot_items);
    } else {
      Bytes slot;
      put_u8(slot, pq.input_slot_count);
      put_bytes(slot, pq.input_slot_items);
      add(2158, slot);
    }
  }
  add_opt(58, pq.resolution);
  if ((params.model_method & 0x2) == 0) add_u8(2138, pq.toner_saving);
  add_opt(2286, pq.pure_black);
  add_opt(2199, pq.rgb_matching);
  add_opt(2251, pq.profiles);
  add_opt(2252, pq.output_profile);
  add_opt(2256, pq.black_overprint);
  add_opt(2255, pq.black_substitute);
  add_opt(2198, pq.halftone);
  add_u8(2250, pq.color_matching_mode);
  // Either field is enough to send the paper attribute, so an unknown media or size can go out as
  // 0 beside a known one.
  if (pq.media != 0 || pq.page_size != 0) add(2029, paper_value(pq, params));
  // Adds to 2029 and does not replace it: these media codes are nonzero, so 2029 has already been
  // added.
  if ((params.model_method & 0x10) != 0 &&
      (pq.media == 0x22 || pq.media == 0x31 || pq.media == 0x7F || pq.media == 0x80)) {
    add(2194, special_media_value(pq));
  }
  add_opt(2305, pq.image_special);
  if (pq.has_interleaf) add(2112, interleaf_value(pq));
  add_u8(2093, pq.image_refinement);
  add_opt(2257, pq.gradation_smoothing);
  add_u8(2179, pq.line_refinement);
  add_opt(2259, pq.special_mode2);
  add_opt(2341, pq.advanced_smoothing);
  add_u8(2281, pq.ohp_mode);
  // Spot colour 0 is a real value and is sent; only 0xFF means none, which is why add_u8 does not
  // fit.
  if (pq.spot_color != 0xFF) add(2254, u8_value(pq.spot_color));
  // Presence decides, not the values: a position of all zeros still sends the three attributes.
  if (pq.print_position) {
    Bytes a, b, cd;
    put_u32(a, static_cast<uint32_t>(pq.print_position->a));
    put_u32(b, static_cast<uint32_t>(pq.print_position->b));
    put_u8(cd, 1);
    put_u32(cd, static_cast<uint32_t>(pq.print_position->c));
    put_u32(cd, static_cast<uint32_t>(pq.print_position->d));
    add(2040, a);
    add(2041, b);
    add(2313, cd);
  }
  add_opt(3040, pq.sharpness);
  add_u8(2327, pq.image_compression);
  add_u8(2370, pq.line_control);
  add_u8(2371, pq.toner_volume);
  // Same attribute id as special_mode2 above but another layout; when both are set, two 2259
  // packets go out, this one later.
  if (pq.toner_density != 0) add(2259, toner_density_value(pq));
  add_u8(2417, pq.special_print_mode);
  add_u8(2415, pq.special_smooth);
  add_opt(2418, pq.special_adjustment);
  if (pq.color_with_black != 0) {
    add(308, Bytes{static_cast<uint8_t>((params.model_method2 & 0x800) ? 0xFF : 1),
                   pq.color_with_black, 1});
  }
  if (pq.hyper_sharpness != 0) add(2340, Bytes{1, 1, pq.hyper_sharpness});
  if (pq.width_adjustment != 0) add(2427, Bytes{1, pq.width_adjustment, 2, 2, 31, 0});
  add_u8(2426, pq.optimize_image_comp);
  // The second use of 2305: it does not replace image_special, and both packets are sent when both
  // fields are set.
  add_opt(2305, pq.color_toner_volume);
  add_u8(2468, pq.barcode_mode);
  add_u8(2042, pq.print_grade);
  return chain;
}

}  // namespace telv::module
