// TELV stream decoding: one line per command, the summary (set-ups, pages,
// images, colours) and the refusal of malformed data with its offset.
#include <gtest/gtest.h>

#include "tests/tools/telv-fixture.h"
#include "tools/telvdump/telvdump.h"

using fixture::cmd;
using fixture::param;
using telvdump::TelvResult;

namespace {

// What one decoding leaves behind: the result with its summary and optional error, and the printed
// lines, each with the stream offset of its command.
struct Decoded {
  TelvResult result;
  std::vector<std::pair<size_t, std::string>> lines;
};

// Runs the decoder with a line callback and no command consumer. The lines are collected while
// decoding runs, so those printed before an error are kept next to that error.
Decoded decode(const std::string &s) {
  Decoded d;
  d.result = telvdump::decode_telv(
      reinterpret_cast<const uint8_t *>(s.data()), s.size(),
      [&](size_t off, const std::string &t) { d.lines.emplace_back(off, t); });
  return d;
}

// Text of the lines without offsets.
std::vector<std::string> texts(const Decoded &d) {
  std::vector<std::string> out;
  for (const auto &l : d.lines) out.push_back(l.second);
  return out;
}

// Sixty bytes written out by hand, so the fixture builder can be checked against them. The first
// 13 are the opening control string, ESC P 41;600;1J ESC \. Offsets in the tests below are
// computed from this size and from the 3 bytes of kInit.
const std::string kSetupA4 = fixture::hexbytes(
    "1B 50 34 31 3B 36 30 30 3B 31 4A 1B 5C 1B 5B 31 22 70 1B 3C 1B 5B 31 34 70 "
    "1B 5B 30 23 78 1B 5B 30 26 7D 20 40 30 1E 23 1E 21 30 65 38 31 1E 21 31 31 "
    "1E 24 1E 7D 22 47 26 47 26 1E");

// The attribute block of the initial graphics state on a colour page.
const std::string kAttrBlock = fixture::hexbytes(
    "7D 48 30 1E 7D 49 30 1E 46 31 31 1E 45 31 30 1E 7D 45 30 1E 7D 46 32 1E 7D "
    "4D 43 4C 3D 1E 7D 47 30 1E 47 30 30 30 1E 49 31 1E 4A 30 30 30 1E");

// Pins the whole set-up twice: as printed lines, in stream order, and as the fields collected in
// the summary.
TEST(TelvdumpStream, DecodesTheA4SetUpByteForByte) {
  // Checked first, because the other tests build their set-ups with the fixture. A mismatch here
  // points at the builder and not at the decoder.
  ASSERT_EQ(fixture::setup(fixture::Form()), kSetupA4);  // the fixture builder matches the layout
  const Decoded d = decode(fixture::kInit + kSetupA4);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const std::vector<std::string> want = {"init",
                                         "setup number=1 resolution=600",
                                         "color_mode value=color",
                                         "esc_lt",
                                         "page_format value=14 paper=A4 portrait",
                                         "duplex value=off",
                                         "setup_close value=0",
                                         "orientation portrait",
                                         "hash",
                                         "unit resolution=600",
                                         "color_space value=color",
                                         "dollar",
                                         "origin x=-118 y=-118"};
  EXPECT_EQ(texts(d), want);
  // The set-up starts after the 3 bytes of init. Its last command, the origin, takes 7 bytes
  // including the closing RS, so it starts at 60 - 7 = 53 within the set-up.
  EXPECT_EQ(d.lines[1].first, 3u);
  EXPECT_EQ(d.lines.back().first, 3u + 53u);
  ASSERT_EQ(d.result.summary.setups.size(), 1u);
  const auto &f = d.result.summary.setups[0];
  EXPECT_EQ(f.offset, 3u);
  EXPECT_EQ(f.resolution, 600);
  EXPECT_EQ(f.color_mode, 1);
  EXPECT_EQ(f.paper, "A4");
  EXPECT_EQ(f.orientation, 0);
  EXPECT_EQ(f.duplex, 0);
  // -1 means that the set-up held no such command. The default form writes none of these three
  // rows, and the expected lines above show none.
  EXPECT_EQ(f.toner_save, -1);
  EXPECT_EQ(f.media_type, -1);
  EXPECT_EQ(f.bind_edge, -1);
  // The stream holds the origin as -118 and the summary keeps the margin with its sign turned. The
  // bytes 47 26 decode as 7 * 16 + 6 = 118, with the final byte carrying the minus.
  EXPECT_EQ(f.margin_x, 118);
  EXPECT_TRUE(f.complete);
  EXPECT_TRUE(f.consistent());
}

// Set-up variants: each optional row and each alternative reaches the form.
TEST(TelvdumpStream, ReadsEveryFieldOfTheSetUp) {
  struct Case {
    fixture::Form form;
    const char *paper;
    int orientation;
  };
  // Format 15 is A4 landscape. The landscape flag has to be set with it, or consistent() would be
  // false and the last check of the loop would fail.
  fixture::Form landscape_duplex;
  landscape_duplex.page_format = 15;
  landscape_duplex.landscape = 1;
  landscape_duplex.duplex = 1;
  // Sets the optional rows that the default form leaves out, each to a value other than -1,
  // together with the gray alternative.
  fixture::Form gray_options;
  gray_options.color = 0;
  gray_options.resolution = 1200;
  gray_options.toner_save = 2;
  gray_options.media_type = 30;
  gray_options.bind_edge = 2;
  gray_options.shift = 472;
  gray_options.page_format = 30;  // Letter portrait
  gray_options.margin = 236;
  // An unknown page format is no decoding error: the number is kept, the paper name stays empty
  // and consistent() is false.
  fixture::Form unknown_format;
  unknown_format.page_format = 99;
  const Case cases[] = {
      {landscape_duplex, "A4", 1}, {gray_options, "Letter", 0}, {unknown_format, "", 0}};
  for (const Case &c : cases) {
    const Decoded d = decode(fixture::kInit + fixture::setup(c.form));
    ASSERT_FALSE(d.result.error) << d.result.error->message;
    ASSERT_EQ(d.result.summary.setups.size(), 1u);
    const auto &f = d.result.summary.setups[0];
    EXPECT_EQ(f.resolution, c.form.resolution);
    EXPECT_EQ(f.unit_resolution, c.form.resolution);
    EXPECT_EQ(f.color_mode, c.form.color);
    // The two colour fields use different codes: colour is 1 in both, but gray is 0 in color_mode
    // and 3 in color_space.
    EXPECT_EQ(f.color_space, c.form.color ? 1 : 3);
    EXPECT_EQ(f.page_format, c.form.page_format);
    EXPECT_EQ(f.paper, c.paper);
    EXPECT_EQ(f.orientation, c.orientation);
    EXPECT_EQ(f.duplex, c.form.duplex);
    EXPECT_EQ(f.toner_save, c.form.toner_save);
    EXPECT_EQ(f.media_type, c.form.media_type);
    EXPECT_EQ(f.bind_edge, c.form.bind_edge);
    // Only gray_options has a bind edge among these cases, so only its shift of 472 is compared.
    if (c.form.bind_edge >= 0) {
      EXPECT_EQ(f.bind_shift, c.form.shift);
    }
    EXPECT_EQ(f.margin_y, c.form.margin);
    EXPECT_EQ(f.consistent(), c.paper[0] != '\0');  // unknown format: no orientation to compare
  }
}

// A contradiction is left for the caller to find through consistent(). The decoder itself reports
// no error for it.
TEST(TelvdumpStream, FlagsASetUpThatContradictsItself) {
  fixture::Form f;
  std::string s = fixture::setup(f);
  // Landscape orientation command with a portrait page format.
  s.replace(s.find(" @0"), 3, " @1");
  // This stream starts directly with the set-up, so it also shows that decoding does not need the
  // init bytes in front.
  const Decoded d = decode(s);
  ASSERT_FALSE(d.result.error);
  EXPECT_FALSE(d.result.summary.setups[0].consistent());
}

// Runs a path, the attribute block and a fill after a complete set-up, as they follow each other
// on a page.
TEST(TelvdumpStream, DecodesThePathAndAttributeCommands) {
  const std::string page = fixture::kInit + kSetupA4;
  const std::string body = cmd("P(", {0, 0}) + cmd("p10", {0, 0}) +
                           cmd("p402", {10, 0, 10, 20, 0, 20}) + cmd("p0") + cmd("P)") +
                           kAttrBlock + cmd("PF", {0, 0});
  const Decoded d = decode(page + body);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const std::vector<std::string> all = texts(d);
  // Init and the A4 set-up print 13 lines, so index 13 is the first line of the body. A change in
  // the number of set-up lines must be carried over here and to the offset check below.
  const std::vector<std::string> got(all.begin() + 13, all.end());
  // Coordinates are printed in pairs: the six parameters of p402 become three points. The miter
  // limit comes from the bytes 43 4C 3D, which give 3 * 1024 + 12 * 16 + 13 = 3277.
  const std::vector<std::string> want = {"path_begin register=0",
                                         "move_to x=0 y=0",
                                         "line_to points=3 10,0 10,20 0,20",
                                         "close_subpath",
                                         "path_end",
                                         "transparency value=0",
                                         "fill_mode value=0",
                                         "line_width value=1",
                                         "line_style solid",
                                         "line_cap value=0",
                                         "line_join value=2",
                                         "miter_limit value=3277",
                                         "stroke_brush solid",
                                         "stroke_color rgb=0,0,0",
                                         "fill_brush solid",
                                         "fill_color rgb=0,0,0",
                                         "fill register=0"};
  EXPECT_EQ(got, want);
  EXPECT_EQ(d.lines[13].first, page.size());
}

// One command per row: bytes and the line they decode to.
TEST(TelvdumpStream, DecodesEachVectorCommand) {
  // Each row is decoded alone, so these commands need neither init nor a set-up before them. The
  // number of parameters decides some forms: G or J with one value is gray and with three is rgb.
  // In the dash command the first value is the offset and the rest are dash lengths. A line_to
  // without coordinates is accepted as zero points.
  const struct {
    std::string bytes;
    const char *line;
  } cases[] = {
      {cmd("p404", {1, 2, 3, 4, 5, 6}), "bezier_to points=3 1,2 3,4 5,6"},
      {cmd("p402"), "line_to points=0"},
      {cmd("PS", {3, 0}), "stroke register=3"},
      {cmd("P&", {15, 0}), "fill_stroke register=15"},
      {cmd("PC", {1, 0}), "clip_path register=1"},
      {cmd("*0"), "clip_apply"},
      {cmd("*1"), "clip_reset"},
      {cmd("}H", {1}), "transparency value=1"},
      {cmd("}I", {1}), "fill_mode value=1"},
      {cmd("F1", {25}), "line_width value=25"},
      {"E1," + fixture::kRs, "line_style dashed"},
      {cmd("}d,1", {5, 10, 20, 10, 20}), "line_dash offset=5 dashes=10,20,10,20"},
      {cmd("}E", {2}), "line_cap value=2"},
      {cmd("}F", {3}), "line_join value=3"},
      {cmd("}M", {32766}), "miter_limit value=32766"},
      {"}G3*" + fixture::kRs, "stroke_brush pattern"},
      {cmd("G", {702}), "stroke_color gray=702"},
      {cmd("G", {1000, 0, 0}), "stroke_color rgb=1000,0,0"},
      {"I+" + fixture::kRs, "fill_brush pattern"},
      {cmd("J", {0}), "fill_color gray=0"},
      {cmd("}T", {1000, 1000, 1000}), "image_color rgb=1000,1000,1000"},
      {cmd("P(", {-1, 0}), "path_begin register=-1"},
  };
  for (const auto &c : cases) {
    const Decoded d = decode(c.bytes);
    ASSERT_FALSE(d.result.error) << c.line << ": " << d.result.error->message;
    // Exactly one line: if the decoder stopped too early in a command, the bytes left over would
    // give a second line or an error.
    ASSERT_EQ(d.lines.size(), 1u) << c.line;
    EXPECT_EQ(d.lines[0].second, c.line);
  }
}

// Builds an image header with fixed corners, then rows, columns and the four values in kind. In
// the tests below {1, 0, 0, x} is a 1-bit mask, {8, 10, 1, x} is 24-bit and {8, 0, 0, x} is 8-bit
// gray. The last value is 1 for a single block and 0 for a streamed image sent in bands.
// Everything before rows takes 14 bytes, since each corner value needs two.
std::string image_header(int rows, int columns, std::initializer_list<int64_t> kind) {
  std::string s = "}U" + param(100) + param(200) + param(140) + param(200) + param(100) +
                  param(220) + param(rows) + param(columns);
  for (int64_t k : kind) s += param(k);
  return s + fixture::kRs;
}

TEST(TelvdumpStream, SummarisesOneBlockImages) {
  // 10 x 2 mask: rows of 2 bytes.
  const std::string mask = cmd("}H", {1}) + cmd("}T", {0, 0, 0}) +
                           image_header(2, 10, {1, 0, 0, 1}) + cmd("}Q110", {4}) +
                           "\x01\x02\x03\x04";
  // 2 x 1 RGB: a red pixel and a gray one.
  const std::string rgb = image_header(1, 2, {8, 10, 1, 1}) + cmd("}Q110", {6}) +
                          std::string("\xff\x00\x00\x80\x80\x80", 6);
  // 3 x 1 gray.
  const std::string gray = image_header(1, 3, {8, 0, 0, 1}) + cmd("}Q110", {3}) + "abc";
  // The three images are joined without anything between them, so each header is found only if the
  // data before it was skipped by its exact length.
  const Decoded d = decode(mask + rgb + gray);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const auto &s = d.result.summary;
  ASSERT_EQ(s.images.size(), 3u);
  EXPECT_EQ(s.images[0].depth, 1);
  EXPECT_EQ(s.images[0].rows, 2);
  EXPECT_EQ(s.images[0].columns, 10);
  EXPECT_EQ(s.images[0].data_bytes, 4u);
  // Ten 1-bit columns are rounded up to 2 bytes a row, and 2 rows make 4 bytes.
  EXPECT_EQ(s.images[0].expected_bytes(), 4u);
  EXPECT_FALSE(s.images[0].streamed);
  EXPECT_EQ(s.images[1].depth, 24);
  // The red pixel counts. The other one has three equal components (80 80 80) and is taken as
  // gray.
  EXPECT_EQ(s.images[1].nongray_pixels, 1u);
  EXPECT_EQ(s.images[2].depth, 8);
  EXPECT_EQ(s.nongray_pixels, 1u);
  EXPECT_FALSE(s.gray_pixels_only());
  EXPECT_TRUE(s.gray_only());  // colour commands only: the mask colour is black
  EXPECT_EQ(texts(d)[2],
            "image_header corners=100,200 140,200 100,220 rows=2 columns=10 depth=1 block");
  EXPECT_EQ(texts(d)[3], "image_block bytes=4");
  // The data bytes are not taken for commands: the next header follows.
  EXPECT_EQ(texts(d)[4].rfind("image_header", 0), 0u);
}

TEST(TelvdumpStream, ExpandsPackBitsBands) {
  // Depth 8 width 5 streamed as 24-bit rows of 15 bytes; one band of two
  // rows, sent as one literal run of 30 bytes.
  std::string rows;
  // Each pixel repeats one value three times, so the 24-bit rows hold gray pixels only. That is
  // why nongray_pixels is 0 below.
  for (int r = 0; r < 2; ++r)
    for (int x = 0; x < 5; ++x) rows += std::string(3, static_cast<char>(10 * x + r));
  // The control byte 0x1d is 29, which announces 29 + 1 = 30 literal bytes. With the control byte
  // itself the band is 31 bytes long, the number given to }Q11;.
  const std::string gray8 = image_header(2, 5, {8, 10, 1, 0}) + cmd("}Q11;", {31}) + "\x1d" + rows;
  // A 16 x 3 mask in two bands: two rows, then one row (repeat runs).
  const std::string mask = image_header(3, 16, {1, 0, 0, 0}) + cmd("}Q10;", {2}) + "\xfd\xaa" +
                           cmd("}Q11;", {2}) + "\xff\x55";
  // The closing }T gives the decoder a command to find straight after the last band. In the mask,
  // 0xfd is -3 and gives 4 bytes, which are two rows of 2, and 0xff is -1 and gives 2 bytes, the
  // third row.
  const Decoded d = decode(gray8 + mask + cmd("}T", {0}));
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const auto &s = d.result.summary;
  ASSERT_EQ(s.images.size(), 2u);
  EXPECT_TRUE(s.images[0].streamed);
  EXPECT_EQ(s.images[0].bands, 1);
  EXPECT_TRUE(s.images[0].last_band);
  // encoded_bytes counts what was sent, control bytes included. data_bytes counts what it expands
  // to, and that is the figure to compare with expected_bytes().
  EXPECT_EQ(s.images[0].encoded_bytes, 31u);
  EXPECT_EQ(s.images[0].data_bytes, 30u);
  EXPECT_EQ(s.images[0].expected_bytes(), 30u);
  EXPECT_EQ(s.images[0].nongray_pixels, 0u);
  EXPECT_EQ(s.images[1].bands, 2);
  // Summed over both bands: 4 bytes from the first and 2 from the last, equal to 3 rows of 2
  // bytes.
  EXPECT_EQ(s.images[1].data_bytes, 6u);
  EXPECT_EQ(texts(d)[1], "image_band_last bytes=31 expanded=30");
  EXPECT_EQ(texts(d)[3], "image_band bytes=2 expanded=4");
  EXPECT_TRUE(s.gray_only());
  EXPECT_TRUE(s.gray_pixels_only());
}

// The pattern command carries a number but no length. The data is followed by the command that
// selects the pattern, I+ after number -11 and }G3* after -10, and the sizes of 128 and 256 bytes
// have to come out right for the later commands to decode.
TEST(TelvdumpStream, SkipsRegisteredPatterns) {
  std::string fill_pattern(128, '\0');
  fill_pattern[0] = 'I';  // bytes that look like commands inside the pattern are data
  fill_pattern[1] = '+';
  // All bytes have the value of RS, the byte that ends a command, so an RS inside a pattern must
  // not be taken for an end.
  const std::string stroke_pattern(256, '\x1e');  // pitch of 64 bits
  const std::string s = cmd("}O1", {-11}) + fill_pattern + "I+" + fixture::kRs +
                        cmd("J", {1, 2, 3}) + cmd("}O1", {-10}) + stroke_pattern + "}G3*" +
                        fixture::kRs + cmd("G", {5});
  const Decoded d = decode(s);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const std::vector<std::string> want = {
      "pattern number=-11 bytes=128", "fill_brush pattern",   "fill_color rgb=1,2,3",
      "pattern number=-10 bytes=256", "stroke_brush pattern", "stroke_color gray=5"};
  EXPECT_EQ(texts(d), want);
  EXPECT_EQ(d.result.summary.patterns, 2u);
}

// Pages are form feeds; a changed form writes the job-end group and a new
// set-up, and the job ends with the job-end group.
TEST(TelvdumpStream, CountsPagesSetUpsAndJobEnds) {
  fixture::Form landscape;
  landscape.page_format = 15;
  landscape.landscape = 1;
  // Two pages on the first set-up, the second of them empty, then a job end, a landscape set-up
  // with one page, and the final job end.
  const std::string s = fixture::kInit + kSetupA4 + cmd("J", {0, 0, 0}) + "\x0c" + "\x0c" +
                        fixture::kJobEnd + fixture::setup(landscape) + "\x0c" + fixture::kJobEnd;
  const Decoded d = decode(s);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const auto &sum = d.result.summary;
  ASSERT_EQ(sum.pages.size(), 3u);
  // The set-up of a page is numbered from 1, while the setups vector is indexed from 0: page 3 has
  // setup 2, which is setups[1].
  EXPECT_EQ(sum.pages[0].setup, 1);
  EXPECT_EQ(sum.pages[1].setup, 1);
  EXPECT_EQ(sum.pages[2].setup, 2);
  // The offset is that of the form feed itself: 3 bytes of init, 60 of set-up and 5 for the colour
  // command before it (J, three one-byte values and RS), so 68.
  EXPECT_EQ(sum.pages[0].offset, 3u + kSetupA4.size() + 5u);
  EXPECT_EQ(sum.setups.size(), 2u);
  EXPECT_EQ(sum.setups[1].orientation, 1);
  EXPECT_EQ(sum.job_ends, 2u);
  EXPECT_TRUE(sum.ends_with_job_end);
  EXPECT_EQ(sum.counts.at("form_feed"), 3u);
  EXPECT_EQ(sum.counts.at("job_end"), 2u);

  // Without the closing group, or with a group broken by another command.
  const Decoded open = decode(fixture::kInit + kSetupA4 + "\x0c");
  EXPECT_FALSE(open.result.summary.ends_with_job_end);
  // The colour command stands between the parts of the group. Decoding goes on without an error,
  // but the end is printed as incomplete and is not added to job_ends.
  const Decoded broken = decode(std::string("%") + fixture::kRs + cmd("J", {0}) + "}p" +
                                fixture::kRs + "\x1bP0J\x1b\\");
  ASSERT_FALSE(broken.result.error);
  EXPECT_EQ(broken.result.summary.job_ends, 0u);
  EXPECT_EQ(broken.lines.back().second, "job_end incomplete=1");
}

// gray_only() looks at the values and not at how they are written: the rgb colour 0,0,0 counts in
// rgb_colors and still leaves the stream gray.
TEST(TelvdumpStream, TellsGrayFromColourValues) {
  fixture::Form gray;
  gray.color = 0;
  const std::string gray_page = fixture::kInit + fixture::setup(gray) + cmd("G", {702}) +
                                cmd("J", {1000}) + cmd("}T", {0, 0, 0}) + "\x0c";
  const Decoded g = decode(gray_page);
  ASSERT_FALSE(g.result.error);
  EXPECT_EQ(g.result.summary.gray_colors, 2u);
  EXPECT_EQ(g.result.summary.rgb_colors, 1u);
  EXPECT_TRUE(g.result.summary.gray_only());
  // Appended after the form feed, so a colour outside any finished page counts too. One component
  // that differs is enough to make it nongray.
  const Decoded c = decode(gray_page + cmd("J", {1000, 0, 0}));
  EXPECT_EQ(c.result.summary.nongray_colors, 1u);
  EXPECT_FALSE(c.result.summary.gray_only());
}

// One refused stream: what names the case in a failure, offset is the position the decoder must
// report.
struct BadStream {
  const char *what;
  std::string bytes;
  size_t offset;
  const char *message;  // part of the error text
};

TEST(TelvdumpStream, RefusesMalformedDataWithItsOffset) {
  const std::string a4 = fixture::kInit + kSetupA4;  // 63 bytes
  // Where the appended bytes start. In PF00 without its RS, for example, the data ends 4 bytes
  // further on, so the error is expected at n + 4.
  const size_t n = a4.size();
  // Announces one block of 4 bytes (2 rows of 2). The }Q110 command after it takes 7 bytes, so the
  // block data starts at header.size() + 7.
  const std::string header = image_header(2, 10, {1, 0, 0, 1});
  // The offset depends on the kind of fault. A command wrong as a whole, such as one with an odd
  // coordinate count, is reported at its first byte. A bad value is reported where that parameter
  // starts: in the colour 5, 1001, 5 the second value is at 2, after G and one byte. A missing
  // terminator is reported at the end of the data, and a PackBits run that is too long at its
  // control byte, here the third byte of the band.
  const BadStream cases[] = {
      {"unknown command byte", a4 + "Z1\x1e", n, "unknown command byte 'Z'"},
      {"command without RS", a4 + "PF00", n + 4, "data ends inside fill"},
      {"control byte among parameters", a4 + "PF0\x0a\x1e", n + 3, "0x0a"},
      {"unknown escape", "\x1bQ", 1, "unknown escape"},
      {"ESC % without @", "\x1b%x", 2, "'@'"},
      {"control string without end", "\x1bP41;600;1J", 11, "without ESC"},
      {"unknown control string", "\x1bP99J\x1b\\", 0, "unknown control string"},
      {"unknown control sequence", a4.substr(0, 16) + "\x1b[5z", 16, "unknown control sequence"},
      {"set-up sequence outside a set-up", "\x1b[14p", 0, "outside a device set-up"},
      {"set-up vector command outside", cmd("!1", {1}), 0, "outside a device set-up"},
      {"set-up inside a set-up", a4.substr(0, 16) + a4.substr(3, 13), 16, "inside a device set-up"},
      {"block without header", cmd("}Q110", {1}) + "x", 0, "without an image header"},
      {"block cut off", header + cmd("}Q110", {4}) + "ab", header.size() + 7, "cut off"},
      {"block of the wrong size", header + cmd("}Q110", {6}) + "abcdef", header.size() + 7,
       "announces 4"},
      {"band after a block header", header + cmd("}Q11;", {2}) + "\xfe\x01", header.size(),
       "after a header for one block"},
      {"PackBits run past the band",
       image_header(1, 8, {1, 0, 0, 0}) + cmd("}Q11;", {3}) + std::string("\x00\x01\x05", 3),
       image_header(1, 8, {1, 0, 0, 0}).size() + 7 + 2, "PackBits"},
      {"band of part of a row",
       image_header(1, 16, {1, 0, 0, 0}) + cmd("}Q11;", {2}) + std::string("\x00\x01", 2),
       image_header(1, 16, {1, 0, 0, 0}).size() + 7, "whole number of rows"},
      {"Bezier of 4 points", cmd("p404", {1, 1, 2, 2, 3, 3, 4, 4}), 0, "not a multiple of 3"},
      {"odd coordinate count", cmd("p402", {1, 2, 3}), 0, "odd coordinate count"},
      {"colour above 1000", "G" + param(5) + param(1001) + param(5) + fixture::kRs, 2,
       "1001 out of range"},
      {"colour with two values", cmd("J", {1, 2}), 0, "2 values"},
      {"register command with a second value", cmd("PF", {0, 1}), 3, "instead of 0"},
      {"image header of unknown kind", image_header(1, 1, {8, 10, 0, 1}), 16, "unknown kind"},
      {"pattern without its selection", cmd("}O1", {-11}) + std::string(200, 'x'), 5,
       "not followed"},
      {"line cap out of range", cmd("}E", {3}), 2, "out of range"},
      {"too many parameters", cmd("}H", {0, 1}), 0, "2 parameters"},
      {"unknown line style", cmd("E1", {5}), 2, "line style"},
  };
  // Offset and message are checked together, so a stream refused for another reason than the one
  // meant does not pass.
  for (const BadStream &c : cases) {
    const Decoded d = decode(c.bytes);
    ASSERT_TRUE(d.result.error) << c.what;
    EXPECT_EQ(d.result.error->offset, c.offset) << c.what << ": " << d.result.error->message;
    EXPECT_NE(d.result.error->message.find(c.message), std::string::npos)
        << c.what << ": " << d.result.error->message;
  }
}

// A stream cut anywhere inside a command is refused; cut between commands
// it is whole. Covers every command kind, data blocks, bands and patterns.
TEST(TelvdumpStream, RefusesEveryCutInsideACommand) {
  // Fills in the optional set-up rows as well, so that cuts fall inside those commands too.
  fixture::Form f;
  f.toner_save = 0;
  f.media_type = 20;
  f.bind_edge = 1;
  f.shift = 100;
  // 0x5a is the letter Z, which the decoder refuses as an unknown command byte. Pattern data read
  // as commands would therefore fail at once.
  std::string pattern(128, '\x5a');
  const std::string s = fixture::kInit + fixture::setup(f) + cmd("P(", {1, 0}) +
                        cmd("p10", {-5, 70000}) + cmd("p404", {1, 2, 3, 4, 5, 6}) + cmd("p0") +
                        cmd("P)") + kAttrBlock + cmd("}d,1", {0, 3, 4}) + "E1," + fixture::kRs +
                        cmd("P&", {1, 0}) + cmd("PC", {1, 0}) + cmd("*0") + cmd("*1") +
                        cmd("}O1", {-11}) + pattern + "I+" + fixture::kRs + cmd("}T", {0}) +
                        image_header(2, 10, {1, 0, 0, 1}) + cmd("}Q110", {4}) + "wxyz" +
                        image_header(2, 16, {1, 0, 0, 0}) + cmd("}Q10;", {2}) + "\xfd\x01" +
                        cmd("}Q11;", {2}) + "\xff\x02" + "\x0c" + fixture::kJobEnd;
  // The uncut stream must decode first, because the offsets of its lines tell where the cuts
  // between commands are.
  const Decoded whole = decode(s);
  ASSERT_FALSE(whole.result.error) << whole.result.error->message;
  // One entry for each possible cut, from 0 bytes up to the whole stream, hence the size plus one.
  std::vector<bool> boundary(s.size() + 1, false);
  // Pattern bytes end where their selection command begins, so a cut right
  // before that command is a cut pattern.
  bool after_pattern = false;
  for (const auto &l : whole.lines) {
    // A line's offset is the first byte of its command, so a cut there leaves only whole commands.
    // The first line starts at 0, which makes the empty stream a valid cut.
    boundary[l.first] = !after_pattern;
    // Matches only lines that begin with the word, so "fill_brush pattern" does not count as a
    // pattern.
    after_pattern = l.second.rfind("pattern", 0) == 0;
  }
  boundary[s.size()] = true;
  for (size_t cut = 0; cut <= s.size(); ++cut) {
    const Decoded d = decode(s.substr(0, cut));
    EXPECT_EQ(static_cast<bool>(d.result.error), !boundary[cut])
        << "cut at " << cut << ": " << (d.result.error ? d.result.error->message : "");
    if (d.result.error) {
      // An error may lie exactly at the cut, where the data ends, but not beyond it.
      EXPECT_LE(d.result.error->offset, cut);
    }
  }
}

// An error ends decoding but does not discard the summary or the lines gathered up to that point.
TEST(TelvdumpStream, KeepsWhatCameBeforeAnError) {
  const std::string s = fixture::kInit + kSetupA4 + "\x0c" + "\x1bZ";
  const Decoded d = decode(s);
  ASSERT_TRUE(d.result.error);
  // The last byte of the stream is the Z: an unknown escape is reported at the byte after ESC, not
  // at ESC.
  EXPECT_EQ(d.result.error->offset, s.size() - 1);
  EXPECT_EQ(d.result.summary.pages.size(), 1u);
  EXPECT_EQ(d.lines.back().second, "form_feed page=1");
}

// No bytes means no commands and no error; neither init nor a job end is demanded.
TEST(TelvdumpStream, AcceptsAnEmptyStream) {
  const Decoded d = decode("");
  EXPECT_FALSE(d.result.error);
  EXPECT_EQ(d.result.summary.commands, 0u);
  EXPECT_TRUE(d.lines.empty());
}

}  // namespace
