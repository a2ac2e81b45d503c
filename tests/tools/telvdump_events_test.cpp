// The decoder's command consumer: each checked command arrives with its
// parameters and the bytes after it, and a refusal stops decoding there.
#include <gtest/gtest.h>

#include "tools/telv-fixture.h"
#include "tools/telvdump/telvdump.h"

namespace {

using fixture::cmd;

// A copy of one event. The event hands out pointers for its parameters and data, so both are
// copied here and can be read after decoding has ended.
struct Seen {
  std::string token;
  size_t offset;
  std::vector<int32_t> params;
  std::string data;
};

// Decodes with no line callback (the nullptr) and records the commands in stream order. The error
// and summary go to *result, and a command whose token equals refuse is turned down.
std::vector<Seen> Events(const std::string &telv, telvdump::TelvResult *result,
                         const std::string &refuse = "") {
  std::vector<Seen> seen;
  *result = telvdump::decode_telv(
      reinterpret_cast<const uint8_t *>(telv.data()), telv.size(), nullptr,
      [&](const telvdump::CommandEvent &e, std::string *why) {
        // Recorded before the refusal check, so a refused command is the last entry. A null data
        // pointer becomes an empty string.
        seen.push_back({std::string(e.token), e.offset, *e.params,
                        e.data ? std::string(reinterpret_cast<const char *>(e.data), e.data_size)
                               : std::string()});
        if (e.token == refuse) {
          *why = "refused";
          return false;
        }
        return true;
      });
  return seen;
}

TEST(CommandEvents, CarryParametersAndTheBytesAfterTheCommand) {
  fixture::Form form;
  const std::string head = fixture::kInit + fixture::setup(form);
  // A streamed 24-bit image of one pixel per row: a band of two rows packed
  // as a repeat run, then the last band as a literal.
  const std::string header = "}U" + fixture::param(0) + fixture::param(0) + fixture::param(1) +
                             fixture::param(2) + fixture::param(0) + fixture::param(2) +
                             fixture::param(2) + fixture::param(1) + "8:10" + fixture::kRs;
  // 0xFB is -5 as a signed byte, so PackBits repeats 0x07 1 + 5 = 6 times: two rows of one 3-byte
  // pixel. The parameter 2 counts the packed bytes.
  const std::string band = "}Q10;" + fixture::param(2) + fixture::kRs + std::string("\xFB\x07", 2);
  const std::string last =
      "}Q11;" + fixture::param(4) + fixture::kRs + std::string("\x02\x01\x02\x03", 4);
  const std::string telv =
      head + cmd("P(", {3, 0}) + cmd("p402", {10, -20, 30, 40}) + cmd("P)") + header + band + last;
  telvdump::TelvResult r;
  const std::vector<Seen> seen = Events(telv, &r);
  ASSERT_FALSE(r.error) << r.error->message;
  // Returns the first match, or an empty Seen for a token that did not arrive.
  auto find = [&](const std::string &token) {
    for (const Seen &s : seen)
      if (s.token == token) return s;
    return Seen{};
  };
  EXPECT_EQ(find("setup").params, std::vector<int32_t>({600}));
  EXPECT_EQ(find("page_format").params, std::vector<int32_t>({14}));
  EXPECT_EQ(find("path_begin").params, std::vector<int32_t>({3, 0}));
  EXPECT_EQ(find("line_to").params, std::vector<int32_t>({10, -20, 30, 40}));
  EXPECT_EQ(find("line_to").offset, head.size() + cmd("P(", {3, 0}).size());
  // The consumer gets the expanded bytes, not the two packed ones.
  EXPECT_EQ(find("image_band").data, std::string(6, '\x07'));
  EXPECT_EQ(find("image_band_last").data, std::string("\x01\x02\x03", 3));
  EXPECT_TRUE(find("path_end").data.empty());
}

TEST(CommandEvents, RefusalStopsDecodingAtTheCommand) {
  const std::string head = fixture::kInit + fixture::setup(fixture::Form());
  const std::string telv = head + cmd("P(", {0, 0}) + cmd("P)") + cmd("PF", {0, 0}) + "\f";
  telvdump::TelvResult r;
  const std::vector<Seen> seen = Events(telv, &r, "path_end");
  ASSERT_TRUE(r.error);
  // The refusal is reported at the first byte of the refused command, with the consumer's own text
  // as the message.
  EXPECT_EQ(r.error->offset, head.size() + cmd("P(", {0, 0}).size());
  EXPECT_EQ(r.error->message, "refused");
  EXPECT_EQ(seen.back().token, "path_end");
  // The form feed after the fill is not reached, so no page is counted.
  EXPECT_TRUE(r.summary.pages.empty());
}

}  // namespace
