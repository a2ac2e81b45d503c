// Job envelope decoding: packets, attributes in both forms, device
// settings, the device information block, reassembly of the TELV data,
// collated copies and the refusal of malformed envelopes.
#include <gtest/gtest.h>

#include "tests/tools/telv-fixture.h"
#include "tools/telvdump/telvdump.h"

using namespace fixture;
using telvdump::EnvelopeListing;
using telvdump::EnvelopeResult;

namespace {

// The decoder's result together with the lines it reported through the callback, in the order they
// came.
struct Decoded {
  EnvelopeResult result;
  std::vector<std::pair<size_t, std::string>> lines;
};

// The callback receives the input offset apart from the text, so expected lines in these tests
// carry no leading offset, unlike the program's listing.
Decoded decode(const std::string &s, EnvelopeListing listing = EnvelopeListing::kPackets) {
  Decoded d;
  d.result = telvdump::decode_envelope(
      reinterpret_cast<const uint8_t *>(s.data()), s.size(), listing,
      [&](size_t off, const std::string &t) { d.lines.emplace_back(off, t); });
  return d;
}

// Looks at the text alone; a test that cares about the offset has to walk the lines itself.
bool has_line(const Decoded &d, const std::string &text) {
  for (const auto &l : d.lines)
    if (l.second == text) return true;
  return false;
}

// A small page: init, a set-up, a filled rectangle, a form feed, job end.
std::string page_telv() {
  // 116 bytes in total: 3 of init, 60 of set-up, 42 of page content including the form feed, and
  // 11 of job end. The packet counts below follow from this size.
  return kInit + setup(Form()) + cmd("P(", {0, 0}) + cmd("p10", {0, 0}) +
         cmd("p402", {10, 0, 10, 20, 0, 20}) + cmd("p0") + cmd("P)") + cmd("J", {1000, 0, 0}) +
         cmd("PF", {0, 0}) + "\x0c" + kJobEnd;
}

TEST(TelvdumpEnvelope, MatchesTheDocumentedDataPacket) {
  // Written out byte by byte so that the fixture builder is itself checked against a fixed packet.
  // The length field says 4 because it counts the leading 01 byte as well as "ABC".
  const std::string data_packet =
      hexbytes("CD CA 10 02 00 1A 00 00 00 04 FF FF 00 00 00 00 00 00 00 00 01 41 42 43");
  ASSERT_EQ(packet(0x1A, u8(1) + "ABC", 0x02), data_packet);  // the fixture builder
  const std::string env = packet(0x11, u32(0) + u8(1) + u32(0) + u32(0)) + packet(0x14, u32(0)) +
                          packet(0x17, u32(0)) + data_packet + packet(0x1A, u8(1)) +
                          packet(0x19, "") + packet(0x16, "") + packet(0x13, u8(0));
  const Decoded d = decode(env);
  // The message is streamed only when the assertion fails, that is when an error is present, so
  // reading through the error here is valid.
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  // Offset of the first data packet: three headers, then the payloads of JOB_START (13), DOC_START
  // (4) and PAGE_START (4), which makes 81.
  const size_t at = 3 * 20 + 13 + 4 + 4;
  EXPECT_TRUE(has_line(d,
                       "packet PAGE_DATA flags=0x02 mode=0 dept=0xffff0000 "
                       "password=0x00000000 length=4"));
  // Flag 0x02 announces another data packet and its absence marks the last one. The last may be
  // empty: it holds just the 01 byte, and its TELV offset is 3, the number of bytes collected so
  // far.
  EXPECT_TRUE(has_line(d, "data bytes=3 telv_offset=0 more"));
  EXPECT_TRUE(has_line(d, "data bytes=0 telv_offset=3 last"));
  EXPECT_TRUE(has_line(d, "job_start exec=1 box=0x00000000"));
  EXPECT_TRUE(has_line(d,
                       "packet DOC_END flags=0x00 mode=0 dept=0xffff0000 "
                       "password=0x00000000 length=0"));
  bool found = false;
  // Only the first PAGE_DATA line is compared, since the second packet starts 24 bytes further on.
  for (const auto &l : d.lines)
    if (l.second.rfind("packet PAGE_DATA", 0) == 0 && !found) {
      EXPECT_EQ(l.first, at);
      found = true;
    }
  EXPECT_TRUE(found);
  ASSERT_EQ(d.result.envelopes.size(), 1u);
  const auto &e = d.result.envelopes[0];
  EXPECT_EQ(std::string(e.telv.begin(), e.telv.end()), "ABC");
  EXPECT_EQ(e.bytes, env.size());
  EXPECT_EQ(e.data_packets, 2u);
}

// TELV data cut into 7-byte packets comes back whole, and every TELV offset
// maps to the input byte that carried it.
TEST(TelvdumpEnvelope, ReassemblesTheTelvData) {
  const std::string telv = page_telv();
  const std::string env = envelope(telv, 7);
  const Decoded d = decode(env);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  ASSERT_EQ(d.result.envelopes.size(), 1u);
  const auto &e = d.result.envelopes[0];
  ASSERT_EQ(std::string(e.telv.begin(), e.telv.end()), telv);
  // Division rounded up: 116 bytes in pieces of 7 give (116 + 6) / 7 = 17 packets, the last with 4
  // bytes.
  EXPECT_EQ(e.data_packets, (telv.size() + 6) / 7);
  // Covers the packet borders too. TELV bytes 6 and 7 lie 22 input bytes apart, with a 20-byte
  // header and the 01 byte between them, so adding one fixed distance would not do.
  for (size_t k = 0; k < telv.size(); ++k) ASSERT_EQ(env[e.input_offset(k)], telv[k]) << k;

  const auto r = telvdump::decode_telv(e.telv.data(), e.telv.size());
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.summary.pages.size(), 1u);
  EXPECT_EQ(r.summary.setups.size(), 1u);
  EXPECT_TRUE(r.summary.ends_with_job_end);
}

TEST(TelvdumpEnvelope, CollectsAttributesBySection) {
  const Decoded d = decode(envelope(page_telv(), 4096, true));
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const auto &e = d.result.envelopes[0];
  EXPECT_FALSE(e.list_form);
  EXPECT_EQ(e.kinds.at("JOB_ATTR"), 3u);  // 13, 4 and the device information
  EXPECT_EQ(e.kinds.at("PAGE_ATTR"), 2u);
  EXPECT_EQ(e.kinds.at("PAGE_DATA"), 1u);
  // Expected values without the id, in packet order. In the text value 0003 is the charset, 0a the
  // length 10, and the rest the ten letters; in id 46 the 39 appears as 27.
  const struct {
    const char *section;
    unsigned id;
    const char *hex;
  } want[] = {{"job", 13, "04"},
              {"job", 4, "00030a7265706f72742e706466"},
              {"doc", 2007, "0001"},
              {"page", 46, "270000"},
              {"page", 2029,
               "14fe00020000000000000000"
               "03"}};
  for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i) {
    // Stops the test before attrs is indexed past its end when the decoder found too few
    // attributes.
    ASSERT_LT(i, e.attrs.size());
    EXPECT_EQ(e.attrs[i].section, want[i].section);
    EXPECT_EQ(e.attrs[i].id, want[i].id);
    EXPECT_EQ(telvdump::hex(e.attrs[i].value.data(), e.attrs[i].value.size()), want[i].hex);
  }
  EXPECT_TRUE(has_line(d,
                       "attr job 4 00030a7265706f72742e706466 name=doc_name charset=3 "
                       "text=\"report.pdf\""));
  EXPECT_TRUE(has_line(d,
                       "attr page 2029 14fe0002000000000000000003 name=page_size media=20 "
                       "page_size=2 width=0 length=0"));
  // The device information block: id 2478, ten items in order.
  ASSERT_TRUE(e.has_devinfo);
  ASSERT_EQ(e.devinfo.size(), 10u);
  EXPECT_EQ(e.devinfo, ten_items());
  EXPECT_TRUE(has_line(d, "devinfo Generator_Name Morvek TELV4 Printer Driver"));
}

// The list form: JOB_ATTR_LIST with CS accounting flags, items with their
// own lengths, then plain JOB_ATTR packets; DEVICE_SETTING packets close
// the header.
TEST(TelvdumpEnvelope, ReadsTheListFormAndDeviceSettings) {
  // Mode 1 is set in the header of each packet below, because header fields that differ would
  // clear header_fields_consistent.
  Header h;
  h.mode = 1;
  std::string items;
  // A list item carries a length after its id, which a plain attribute lacks: there the value runs
  // to the end of the packet.
  auto item = [&](unsigned id, const std::string &v) {
    items += u16(id) + u16(static_cast<unsigned>(v.size())) + v;
  };
  item(240, u8(1));
  item(13, u8(6));
  item(4, text(1010, "doc"));
  item(279, text(1010, "doc"));
  item(353, u8(1) + u32(0) + u8(0) + u8(0) + u8(0));
  // The leading count must equal the number of item() calls above. The malformed cases further
  // down show that a wrong count is refused.
  std::string env = packet(0x6B, u16(5) + items, 0x10, h);
  // The length byte 6 covers both strings with their closing zero bytes. The zeros are added
  // through u8(0) because a C string literal would be cut at the first one.
  env += packet(0x12, attr(7, u16(3) + u8(6) + "ab" + u8(0) + "cd" + u8(0)), 0, h);
  // The length takes two bytes here, not the single byte that text() writes, so the value is built
  // by hand.
  env += packet(0x12, attr(11918, u16(1010) + u16(10) + "Saturation"), 0, h);
  env += packet(0x14, u32(0), 0, h) + packet(0x17, u32(0), 0, h);
  // The two device settings differ in the word after the first four bytes. The 0x2000 form has one
  // byte before the name and is listed as "toner"; the 0x8F form has a 16-bit code there, which is
  // listed as a number.
  env += packet(0x1D, u32(0) + u16(0x2000) + u8(0) + u8(12) + "TONER-SAVING" + u8(2) + "ON", 0, h);
  env += packet(0x1D, u32(0) + u16(0x8F) + u16(255) + u8(14) + "PRINT-SP-LEVEL" + u8(5) + "MODE2",
                0, h);
  env += packet(0x1A, u8(1) + kInit, 0, h) + packet(0x19, "", 0, h) + packet(0x16, "", 0, h) +
         packet(0x13, u8(0), 0, h);
  const Decoded d = decode(env, EnvelopeListing::kAttrs);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  const auto &e = d.result.envelopes[0];
  EXPECT_TRUE(e.list_form);
  EXPECT_EQ(e.mode, 1);
  EXPECT_TRUE(e.header_fields_consistent);
  const std::vector<std::string> want = {
      "attr joblist 240 01",
      "attr joblist 13 06",
      "attr joblist 4 03f203646f63",
      "attr joblist 279 03f203646f63",
      "attr joblist 353 0100000000000000",
      "attr job 7 00030661620063640"
      "0",
      "attr job 11918 03f2000a53617475726174696f6e",
      "setting toner TONER-SAVING ON",
      "setting 255 PRINT-SP-LEVEL MODE2",
  };
  std::vector<std::string> got;
  for (const auto &l : d.lines) got.push_back(l.second);
  // Compares the complete listing, so kAttrs must report attributes and settings in packet order
  // and nothing else, such as packet or data lines.
  EXPECT_EQ(got, want);
  ASSERT_EQ(e.settings.size(), 2u);
  // -1 marks a setting whose form carries no code.
  EXPECT_EQ(e.settings[0].code, -1);
  EXPECT_EQ(e.settings[1].code, 255);
}

// Module-side collation writes the whole envelope N times.
TEST(TelvdumpEnvelope, CountsCollatedCopies) {
  const std::string one = envelope(page_telv(), 16, true);
  const Decoded d = decode(one + one + one, EnvelopeListing::kNone);
  ASSERT_FALSE(d.result.error) << d.result.error->message;
  ASSERT_EQ(d.result.envelopes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto &e = d.result.envelopes[i];
    EXPECT_EQ(e.offset, i * one.size());
    EXPECT_EQ(e.bytes, one.size());
    EXPECT_EQ(std::string(e.telv.begin(), e.telv.end()), page_telv());
    EXPECT_EQ(e.devinfo.size(), 10u);
    // The step of 13 does not divide evenly into the 16-byte packets, so the samples fall at
    // different places inside them: 0, 13, 10, 7 and so on.
    for (size_t k = 0; k < e.telv.size(); k += 13)
      ASSERT_EQ((one + one + one)[e.input_offset(k)], page_telv()[k]);
  }
  EXPECT_TRUE(d.lines.empty());
}

TEST(TelvdumpEnvelope, NotesHeaderFieldsThatChange) {
  Header other;
  other.dept = 1234567;
  other.password = 7654321;
  std::string env = envelope(kInit, 4096, false);
  // The last packet (JOB_END) carries other accounting numbers.
  env = env.substr(0, env.size() - 21) + packet(0x13, u8(0), 0, other);
  const Decoded d = decode(env, EnvelopeListing::kNone);
  ASSERT_FALSE(d.result.error);
  EXPECT_FALSE(d.result.envelopes[0].header_fields_consistent);
}

// One refused input: the exact offset to be reported and a piece of the message. `what` merely
// names the case when it fails.
struct BadEnvelope {
  const char *what;
  std::string bytes;
  size_t offset;
  const char *message;
};

// Replaces `n` bytes at `at`.
std::string patch(std::string s, size_t at, const std::string &bytes) {
  // The number of bytes replaced is the length of `bytes`, so the size stays the same and the
  // offsets after the patch remain valid.
  return s.replace(at, bytes.size(), bytes);
}

TEST(TelvdumpEnvelope, RefusesMalformedEnvelopesWithTheirOffset) {
  const std::string good = envelope(kInit, 4096, true);
  // These offsets are running sums of header and payload sizes, 33, 56 and 91, and have to follow
  // any change to the first packets of envelope().
  const size_t p2 = 20 + 13;        // second packet (JOB_ATTR 13)
  const size_t p3 = p2 + 20 + 3;    // third packet (JOB_ATTR 4)
  const size_t doc = p3 + 20 + 15;  // DOC_START
  const std::string head = good.substr(0, doc);
  // A valid opening packet of 33 bytes, the 33 (or 20 + 13) in the offsets below.
  const std::string start = packet(0x11, u32(0) + u8(1) + u32(0) + u32(0));
  // Opens the document and the page in 48 bytes, after which attributes, settings or data may
  // follow.
  const std::string tail_open = packet(0x14, u32(0)) + packet(0x17, u32(0));
  // An empty last data packet, PAGE_END and DOC_END, 61 bytes in total. It leads up to the place
  // where the device information stands.
  const std::string footer = packet(0x1A, u8(1)) + packet(0x19, "") + packet(0x16, "");
  // Offsets name the field at fault where there is one. A header has the magic at 0, format at 2,
  // flags at 3, kind at 4, mode at 6, length at 8 and the reserved pair at 18, so a wrong length
  // is reported at +8 and a patched byte 19 at +18. A packet out of order is reported at its
  // start. Patches with a zero byte pass their length, since the literal alone would end at that
  // byte. "layout needs 12" is 2 charset bytes, 1 length byte and the 9 claimed.
  const BadEnvelope cases[] = {
      {"bad magic", patch(good, p2, "\xcd\xcb"), p2, "no packet magic"},
      {"bad format byte", patch(good, p2 + 2, "\x11"), p2 + 2, "format"},
      {"unknown kind", patch(good, p2 + 4, std::string("\x00\x30", 2)), p2 + 4,
       "unknown packet kind"},
      {"flags on an attribute", patch(good, p2 + 3, "\x02"), p2 + 3, "flags"},
      {"mode word 2", patch(good, p2 + 6, std::string("\x00\x02", 2)), p2 + 6, "mode word"},
      {"reserved byte", patch(good, p2 + 19, "\x01"), p2 + 18, "reserved"},
      {"header cut off", good.substr(0, p2 + 10), p2, "header cut off"},
      {"payload past the end", good.substr(0, p3 + 25), p3 + 8, "passes the end"},
      {"JOB_START of 12 bytes", packet(0x11, u32(0) + u8(1) + u32(0) + u8(0) + u16(0)), 8,
       "instead of 13"},
      {"JOB_START not zero", patch(good, 20 + 12, "\x01"), 20 + 12, "must be zero"},
      {"DOC_ATTR before DOC_START", head + packet(0x15, attr(2007, u16(1))), doc, "out of order"},
      {"no job opening", packet(0x14, u32(0)), 0, "out of order"},
      {"PAGE_ATTR after a device setting",
       start + tail_open + packet(0x1D, u32(0) + u16(0x8F) + u16(255) + u8(1) + "A" + u8(1) + "B") +
           packet(0x18, attr(2015, u8(1))),
       20 + 13 + 24 + 24 + 20 + 12, "out of order"},
      {"data after the last data packet",
       start + tail_open + packet(0x1A, u8(1)) + packet(0x1A, u8(1)), 20 + 13 + 48 + 21,
       "out of order"},
      {"PAGE_END without data", start + tail_open + packet(0x19, ""), 20 + 13 + 48, "out of order"},
      {"data packet without 01", start + tail_open + packet(0x1A, u8(0) + "x"), 20 + 13 + 48 + 20,
       "01"},
      {"list count too high", packet(0x6B, u16(2) + u16(13) + u16(1) + u8(4)), 20 + 7,
       "item 2 cut off"},
      {"list item past the packet", packet(0x6B, u16(1) + u16(13) + u16(5) + u8(4)), 20 + 4,
       "passes the packet"},
      {"bytes after the list", packet(0x6B, u16(1) + u16(13) + u16(1) + u8(4) + u8(0)), 20 + 7,
       "after the last"},
      {"text longer than its value", start + packet(0x12, attr(4, u16(3) + u8(9) + "abc")),
       33 + 20 + 2 + 2, "layout needs 12"},
      {"device information item cut",
       start + tail_open + footer +
           packet(0x12, attr(2478, u16(1) + u16(7) + "Version" + u16(9) + "1.0")),
       33 + 48 + 61 + 20 + 2 + 11, "passes the value"},
      {"bytes after the device information",
       start + tail_open + footer + packet(0x12, attr(2478, u16(0) + u8(0))),
       33 + 48 + 61 + 20 + 2 + 2, "after the last device"},
      {"unknown device setting form",
       start + tail_open + packet(0x1D, u32(0) + u16(0x1234) + u16(0)), 33 + 48 + 20 + 4,
       "unknown DEVICE_SETTING form"},
      {"device setting text past the end",
       start + tail_open + packet(0x1D, u32(0) + u16(0x8F) + u16(255) + u8(9) + "AB"),
       33 + 48 + 20 + 8, "passes the packet"},
      {"envelope without JOB_END", good.substr(0, good.size() - 21), good.size() - 21,
       "before its JOB_END"},
      {"garbage after an envelope", good + "xx", good.size(), "header cut off"},
      {"empty data", "", 0, "no envelope"},
  };
  for (const BadEnvelope &c : cases) {
    const Decoded d = decode(c.bytes, EnvelopeListing::kNone);
    // Ends the test at the first input that was accepted, because the lines below read through the
    // error.
    ASSERT_TRUE(d.result.error) << c.what;
    EXPECT_EQ(d.result.error->offset, c.offset) << c.what << ": " << d.result.error->message;
    EXPECT_NE(d.result.error->message.find(c.message), std::string::npos)
        << c.what << ": " << d.result.error->message;
  }
}

// Two envelopes in a row, cut anywhere: only the ends of the envelopes are
// accepted.
TEST(TelvdumpEnvelope, RefusesEveryCutInsideAnEnvelope) {
  const std::string one = envelope(page_telv(), 50, true);
  const std::string two = one + one;
  // Includes cut 0, where empty input has to be refused, and the full size, which has to pass.
  // Cuts that fall exactly between two packets matter as well: what is left is well formed, but
  // its JOB_END is missing.
  for (size_t cut = 0; cut <= two.size(); ++cut) {
    const Decoded d = decode(two.substr(0, cut), EnvelopeListing::kNone);
    const bool whole = cut == one.size() || cut == two.size();
    EXPECT_EQ(static_cast<bool>(d.result.error), !whole) << "cut at " << cut;
    if (d.result.error) {
      // An error may point at the end of the input, as it does for a missing JOB_END, but not
      // beyond it.
      EXPECT_LE(d.result.error->offset, cut);
    }
  }
}

TEST(TelvdumpEnvelope, KnowsThePacketKindsAndSomeAttributeNames) {
  EXPECT_STREQ(telvdump::packet_kind_name(0x1A), "PAGE_DATA");
  EXPECT_STREQ(telvdump::packet_kind_name(0x6B), "JOB_ATTR_LIST");
  // Unknown kinds and ids give a null pointer and not an empty string, so a caller has to test the
  // result before printing it.
  EXPECT_EQ(telvdump::packet_kind_name(0x1B), nullptr);
  EXPECT_STREQ(telvdump::attr_name(2478), "device_info");
  EXPECT_STREQ(telvdump::attr_name(2007), "copies");
  EXPECT_EQ(telvdump::attr_name(1), nullptr);
}

}  // namespace
