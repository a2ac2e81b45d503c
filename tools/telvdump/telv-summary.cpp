/*
 * Summary of a decoded TELV stream: one "key value" line per fact, in a
 * fixed order that the integration tests parse (format in README.md).
 */
#include <string>

#include "tools/telvdump/telvdump.h"

namespace telvdump {

namespace {

// Any negative value counts as a field the set-up did not carry, so -1 prints as "none" while 0
// stays a real value and prints as "0".
std::string opt(int value) {
  return value < 0 ? "none" : std::to_string(value);
}

std::string yes_no(bool b) {
  return b ? "yes" : "no";
}

}  // namespace

// The two colour fields use different codes, so they are matched as pairs: mode 1 with space 1, or
// mode 0 with space 3. Missing colour fields (-1) match neither pair and give false, whereas a
// resolution or orientation missing on both sides compares equal.
bool SetupInfo::consistent() const {
  const bool color_ok =
      (color_mode == 1 && color_space == 1) || (color_mode == 0 && color_space == 3);
  return resolution == unit_resolution && color_ok && orientation == format_orientation;
}

// The sink is called without a check, so it must hold a callable. Each line goes out with offset
// 0, because a summary fact has no single position in the stream; positions appear in the text as
// "offset=".
void print_telv_summary(const TelvSummary &s, const LineSink &sink) {
  auto line = [&](const std::string &text) { sink(0, text); };
  line("telv_bytes " + std::to_string(s.bytes));
  line("commands " + std::to_string(s.commands));
  line("pages " + std::to_string(s.pages.size()));
  line("setups " + std::to_string(s.setups.size()));
  for (size_t i = 0; i < s.setups.size(); ++i) {
    const SetupInfo &f = s.setups[i];
    std::string t = "setup " + std::to_string(i + 1) + " offset=" + std::to_string(f.offset);
    t += " resolution=" + opt(f.resolution);
    // The test for a negative value has to come first: -1 is nonzero and would otherwise print as
    // "color". The orientation and duplex choices below depend on the same order.
    t += std::string(" color=") + (f.color_mode < 0 ? "none" : f.color_mode ? "color" : "gray");
    t += " page_format=" + opt(f.page_format);
    t += " paper=" + (f.paper.empty() ? std::string("unknown") : f.paper);
    t += std::string(" orientation=") + (f.orientation < 0 ? "none"
                                         : f.orientation   ? "landscape"
                                                           : "portrait");
    t += std::string(" duplex=") + (f.duplex < 0 ? "none" : f.duplex ? "on" : "off");
    t += " toner_save=" + opt(f.toner_save) + " media_type=" + opt(f.media_type);
    t += " bind_edge=" + opt(f.bind_edge);
    // Without a binding edge the bind_shift key is left out entirely, not printed as "none".
    if (f.bind_edge >= 0) t += " bind_shift=" + std::to_string(f.bind_shift);
    t += " unit=" + opt(f.unit_resolution);
    t += std::string(" color_space=") + (f.color_space < 0    ? "none"
                                         : f.color_space == 1 ? "color"
                                                              : "gray");
    t += " margin=" + std::to_string(f.margin_x) + "," + std::to_string(f.margin_y);
    t += " complete=" + yes_no(f.complete) + " consistent=" + yes_no(f.consistent());
    line(t);
  }
  // Set-up numbers here are 1-based like the "setup" lines above, so setup=2 refers to
  // s.setups[1].
  for (size_t i = 0; i < s.pages.size(); ++i)
    line("page " + std::to_string(i + 1) + " offset=" + std::to_string(s.pages[i].offset) +
         " setup=" + std::to_string(s.pages[i].setup));
  line("images " + std::to_string(s.images.size()));
  for (size_t i = 0; i < s.images.size(); ++i) {
    const ImageInfo &m = s.images[i];
    std::string t = "image " + std::to_string(i + 1) + " offset=" + std::to_string(m.offset);
    t += std::string(" kind=") + (m.streamed ? "bands" : "block");
    t += " depth=" + std::to_string(m.depth) + " rows=" + std::to_string(m.rows) +
         " columns=" + std::to_string(m.columns);
    if (m.streamed)
      t += " bands=" + std::to_string(m.bands) + " last=" + yes_no(m.last_band) +
           " compressed=" + std::to_string(m.encoded_bytes);
    // For bands, data counts the expanded bytes, which makes it comparable with expected: 4 rows
    // of 10 columns at depth 24 announce 4 x 30 = 120 bytes.
    t +=
        " data=" + std::to_string(m.data_bytes) + " expected=" + std::to_string(m.expected_bytes());
    t += " nongray_pixels=" + std::to_string(m.nongray_pixels);
    line(t);
  }
  line("patterns " + std::to_string(s.patterns));
  line("colors rgb=" + std::to_string(s.rgb_colors) + " gray=" + std::to_string(s.gray_colors) +
       " nongray=" + std::to_string(s.nongray_colors));
  line("nongray_pixels " + std::to_string(s.nongray_pixels));
  line("gray_only " + yes_no(s.gray_only()));
  line("gray_pixels_only " + yes_no(s.gray_pixels_only()));
  line("job_ends " + std::to_string(s.job_ends));
  line("ends_with_job_end " + yes_no(s.ends_with_job_end));
  // The map iterates in token order, so these lines come out sorted by name whatever the order of
  // commands in the stream.
  for (const auto &[token, n] : s.counts) line("count " + token + " " + std::to_string(n));
}

}  // namespace telvdump
