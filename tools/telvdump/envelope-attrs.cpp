/*
 * Attributes of the job envelope: the names of the attribute ids and the
 * decoders of the value layouts that are worth showing (texts, single
 * numbers, the page size and the device information block). Every other
 * value is shown as raw bytes only.
 */
#include <cstdio>

#include "tools/telvdump/envelope-private.h"

namespace telvdump {

namespace {

// How a value is laid out.
enum class Layout {
  kRaw,       // no check
  kU8,        // one byte
  kU16,       // one 16-bit number
  kU32,       // one 32-bit number
  kText,      // u16 charset code, u8 n, n bytes
  kNote,      // u16 code, u8 total, note, 0, details, 0
  kLongText,  // u16 code, u16 n, n bytes
  kFormat,    // u8 code, u8 n, n bytes, u8 0
  kPageSize,  // u8 media, u8 0xFE, u16 size, u32 width, u32 length, u8 3
  kDevInfo,   // u16 count, then count pairs of u16-length texts
};

// Ties an attribute id to its listing name and to the layout that decode_attr_value enforces.
struct AttrRow {
  unsigned id;
  const char *name;
  Layout layout;
};

// The sections only group the rows: lookup goes by id alone, and the first row with an id wins. A
// layout other than kRaw is a strict rule, because a value that does not fit it makes the envelope
// decoder stop with an error. An id whose size can vary in a way no layout describes therefore
// belongs under kRaw.
const AttrRow kAttrs[] = {
    // Job section.
    {4, "doc_name", Layout::kText},
    {6, "user_name", Layout::kText},
    {7, "job_note", Layout::kNote},
    {13, "job_kind", Layout::kU8},
    {19, "pin", Layout::kRaw},
    {240, "exec_mode", Layout::kU8},
    {279, "doc_name2", Layout::kText},
    {285, "mail_box", Layout::kRaw},
    {304, "box_list", Layout::kRaw},
    {353, "account_credential", Layout::kRaw},
    {2287, "bw_exempt", Layout::kU8},
    {2438, "secured_credential", Layout::kRaw},
    {2478, "device_info", Layout::kDevInfo},
    {2487, "black_density", Layout::kRaw},
    {11918, "matching", Layout::kLongText},
    // Document section.
    {339, "stacker", Layout::kRaw},
    {2007, "copies", Layout::kU16},
    {2008, "collate", Layout::kU8},
    {2009, "output_bin", Layout::kRaw},
    {2010, "finishing", Layout::kRaw},
    {2110, "inserter", Layout::kRaw},
    {2122, "partition", Layout::kU8},
    {2123, "output_face", Layout::kU8},
    {2173, "front_sheet", Layout::kRaw},
    {2174, "back_sheet", Layout::kRaw},
    {2176, "booklet", Layout::kRaw},
    {2213, "cover", Layout::kRaw},
    {2247, "adjust_trim", Layout::kRaw},
    {2276, "copy_set_numbering", Layout::kRaw},
    {2284, "inserter_list", Layout::kRaw},
    {2301, "copy_set_numbering_ext", Layout::kRaw},
    {2311, "trust_print", Layout::kRaw},
    {2325, "adjust_trim_ext", Layout::kRaw},
    {2328, "offset_number", Layout::kU16},
    {2337, "creep", Layout::kRaw},
    {2382, "stack_copies", Layout::kRaw},
    {2392, "multi_punch", Layout::kRaw},
    {2431, "eject_timing", Layout::kU8},
    {2452, "crease_position", Layout::kRaw},
    {2480, "perforation_position", Layout::kRaw},
    {2481, "saddle_fold_detail", Layout::kRaw},
    // Page section.
    {46, "format", Layout::kFormat},
    {58, "resolution", Layout::kRaw},
    {308, "color_with_black", Layout::kRaw},
    {2015, "duplex", Layout::kU8},
    {2016, "bind_edge", Layout::kU8},
    {2017, "bind_shift", Layout::kU32},
    {2029, "page_size", Layout::kPageSize},
    {2030, "input_slot", Layout::kRaw},
    {2040, "print_position_a", Layout::kU32},
    {2041, "print_position_b", Layout::kU32},
    {2042, "print_grade", Layout::kU8},
    {2093, "image_refinement", Layout::kU8},
    {2104, "color_mode", Layout::kU8},
    {2112, "interleaf", Layout::kRaw},
    {2138, "toner_saving", Layout::kU8},
    {2158, "input_slot_list", Layout::kRaw},
    {2179, "line_refinement", Layout::kU8},
    {2192, "bind_edge2", Layout::kU8},
    {2194, "media2", Layout::kRaw},
    {2198, "halftone", Layout::kRaw},
    {2199, "rgb_matching", Layout::kRaw},
    {2229, "number_up", Layout::kU8},
    {2250, "color_matching_mode", Layout::kU8},
    {2251, "profiles", Layout::kRaw},
    {2252, "output_profile", Layout::kRaw},
    {2254, "spot_color", Layout::kU8},
    {2255, "black_substitute", Layout::kRaw},
    {2256, "black_overprint", Layout::kRaw},
    {2257, "gradation_smoothing", Layout::kRaw},
    {2259, "special_mode2", Layout::kRaw},
    {2281, "ohp_mode", Layout::kU8},
    {2286, "pure_black", Layout::kRaw},
    {2305, "image_special", Layout::kRaw},
    {2313, "print_position", Layout::kRaw},
    {2327, "image_compression", Layout::kU8},
    {2340, "hyper_sharpness", Layout::kRaw},
    {2341, "advanced_smoothing", Layout::kRaw},
    {2370, "line_control", Layout::kU8},
    {2371, "toner_volume", Layout::kU8},
    {2415, "special_smooth", Layout::kU8},
    {2417, "special_print_mode", Layout::kU8},
    {2418, "special_adjustment", Layout::kRaw},
    {2426, "optimize_image_comp", Layout::kU8},
    {2427, "width_adjustment", Layout::kRaw},
    {2468, "barcode_mode", Layout::kU8},
    {3040, "sharpness", Layout::kRaw},
};

// Scans the table from the top, so rows need no sorting; an id without a row gives null.
const AttrRow *find_attr(unsigned id) {
  for (const AttrRow &row : kAttrs)
    if (row.id == id) return &row;
  return nullptr;
}

// Builds a failed result. `at` counts from the start of the value; the envelope decoder adds the
// value's own position to get an input offset.
AttrDecode bad(size_t at, std::string why) {
  AttrDecode d;
  d.ok = false;
  d.bad = at;
  d.why = std::move(why);
  return d;
}

// Always returns a failure, so callers test the size first. The position is the smaller of the two
// sizes: 3 bytes where 2 are needed points at offset 2, the first surplus byte, while 1 byte where
// 2 are needed points at offset 1, where the data ran out.
AttrDecode exact(size_t size, size_t want) {
  return bad(size < want ? size : want,
             "value of " + std::to_string(size) + " bytes, layout needs " + std::to_string(want));
}

// The quotes stay unambiguous because printable() escapes any quote or backslash inside the text.
std::string quoted(const uint8_t *p, size_t n) {
  return "\"" + printable(p, n) + "\"";
}

// The device information block: a count and that many name/value pairs.
AttrDecode decode_devinfo(const uint8_t *v, size_t size) {
  AttrDecode d;
  // The count itself must be present before be16 reads it.
  if (size < 2) return exact(size, 2);
  const unsigned count = be16(v);
  size_t p = 2;
  for (unsigned i = 0; i < count; ++i) {
    std::string parts[2];
    // Name first, then value, each with its own 16-bit length. One pair "A" and "BC" takes 2 + (2
    // + 1) + (2 + 2) = 9 bytes with the count.
    for (auto &part : parts) {
      // p never exceeds size, because each advance is checked first, so these subtractions cannot
      // wrap.
      if (size - p < 2)
        return bad(p, "device information item " + std::to_string(i + 1) + " cut off");
      const unsigned n = be16(v + p);
      p += 2;
      // p has already moved past the length, so p - 2 reports the length field as the culprit.
      if (size - p < n) return bad(p - 2, "device information text passes the value's end");
      part.assign(reinterpret_cast<const char *>(v + p), n);
      p += n;
    }
    d.items.emplace_back(parts[0], parts[1]);
  }
  // The count and the size must agree exactly. A failure returns a fresh result, so pairs read up
  // to then are not handed out.
  if (p != size) return bad(p, "bytes after the last device information item");
  d.text = "items=" + std::to_string(count);
  return d;
}

}  // namespace

// Works byte by byte: a newline becomes \x0a and a quote \x22, and a multi-byte UTF-8 character
// shows as several escapes. Escaping the backslash too keeps a literal "\x0a" in the data distinct
// from an escaped newline.
std::string printable(const uint8_t *data, size_t size) {
  std::string s;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      // An escape needs five bytes with its terminator: backslash, x, two digits and the null.
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02x", c);
      s += buf;
    }
  }
  return s;
}

// Returns null for an id without a row; the caller supplies its own word for that.
const char *attr_name(unsigned id) {
  const AttrRow *row = find_attr(id);
  return row ? row->name : nullptr;
}

// Each case checks the size before it reads the value, so the order of the tests matters. Fixed
// layouts need an exact size, while counted ones first need enough bytes to read their length
// field.
AttrDecode decode_attr_value(unsigned id, const uint8_t *v, size_t size) {
  const AttrRow *row = find_attr(id);
  AttrDecode d;
  // An unknown id gets the same untouched result as kRaw: no text, and its bytes are not judged.
  if (!row) return d;
  switch (row->layout) {
    case Layout::kRaw:
      break;
    case Layout::kU8:
      if (size != 1) return exact(size, 1);
      d.text = "value=" + std::to_string(v[0]);
      break;
    case Layout::kU16:
      if (size != 2) return exact(size, 2);
      d.text = "value=" + std::to_string(be16(v));
      break;
    case Layout::kU32:
      if (size != 4) return exact(size, 4);
      // Shown as a signed number, so FF FF FF FF reads as -1.
      d.text = "value=" + std::to_string(static_cast<int32_t>(be32(v)));
      break;
    case Layout::kText: {
      // Three bytes cover the charset code and the length byte, which makes v[2] readable below.
      if (size < 3) return exact(size, 3);
      // The text must fill the value exactly: a length byte of 5 needs 8 bytes in all.
      if (size != 3u + v[2]) {
        AttrDecode e = exact(size, 3u + v[2]);
        e.bad = 2;  // the length byte that does not match
        return e;
      }
      d.text = "charset=" + std::to_string(be16(v)) + " text=" + quoted(v + 3, v[2]);
      break;
    }
    case Layout::kLongText: {
      if (size < 4) return exact(size, 4);
      // Same rule as kText with a 16-bit length, so the head takes 4 bytes and a length of 300
      // needs 304.
      if (size != 4u + be16(v + 2)) {
        AttrDecode e = exact(size, 4u + be16(v + 2));
        // Points at the start of the two-byte length field.
        e.bad = 2;
        return e;
      }
      d.text = "charset=" + std::to_string(be16(v)) + " text=" + quoted(v + 4, be16(v + 2));
      break;
    }
    case Layout::kNote: {
      if (size < 5) return exact(size, 5);
      // The length byte counts everything after itself, both terminators included. A longer value
      // than 258 bytes can never match.
      if (v[2] != size - 3)
        return bad(2, "note length " + std::to_string(v[2]) + " does not match");
      // Finds the zero that ends the note. In 8 bytes holding a 3-byte head, "AB", 0, "C", 0,
      // note_end becomes 5: the note has 5 - 3 = 2 bytes, and the details start at 6 with 8 - 5 -
      // 2 = 1 byte.
      size_t note_end = 3;
      while (note_end < size && v[note_end] != 0) ++note_end;
      // The first test fails a value whose first zero is its last byte, or that has none, since
      // the details would then lack a terminator. Two empty texts are valid: with 5 bytes note_end
      // is 3, and both lengths come out as 0.
      if (note_end + 1 >= size || v[size - 1] != 0)
        return bad(3, "note without its two terminators");
      d.text = "charset=" + std::to_string(be16(v)) + " note=" + quoted(v + 3, note_end - 3) +
               " details=" + quoted(v + note_end + 1, size - note_end - 2);
      break;
    }
    case Layout::kFormat: {
      if (size < 3) return exact(size, 3);
      const size_t n = v[1];
      // Code, length and closing byte take 3 bytes, so a text of 4 needs 7 and an empty one needs
      // just 3.
      const size_t want = n ? n + 3 : 3;
      if (size != want) return exact(size, want);
      d.text = "code=" + std::to_string(v[0]);
      if (n) d.text += " text=" + quoted(v + 2, n);
      break;
    }
    case Layout::kPageSize:
      // The parts add up to 1 + 1 + 2 + 4 + 4 + 1 = 13 bytes.
      if (size != 13) return exact(size, 13);
      d.text = "media=" + std::to_string(v[0]) + " page_size=" + std::to_string(be16(v + 2)) +
               " width=" + std::to_string(be32(v + 4)) + " length=" + std::to_string(be32(v + 8));
      break;
    case Layout::kDevInfo:
      // Returned directly because this result also carries the name/value pairs, not only a text.
      return decode_devinfo(v, size);
  }
  return d;
}

}  // namespace telvdump
