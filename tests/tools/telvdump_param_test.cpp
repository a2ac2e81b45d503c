// Parameter decoding and PackBits expansion of the telvdump decoder,
// checked against the byte examples of the command format.
#include <gtest/gtest.h>

#include <climits>

#include "tests/tools/telv-fixture.h"
#include "tools/telvdump/telvdump.h"

using telvdump::packbits_decode;
using telvdump::read_param;

namespace {

struct ParamCase {
  const char *hex;
  int64_t value;
};

// Encoded bytes and their value; the last rows are the 32-bit limits.
const ParamCase kParams[] = {
    {"30", 0},
    {"31", 1},
    {"21", -1},
    {"3f", 15},
    {"4130", 16},
    {"4120", -16},
    {"6538", 600},
    {"6528", -600},
    {"414030", 1024},
    {"7f7f3f", 65535},
    {"434c3d", 3277},
    {"4726", -118},
    {"407f3f", 1023} /* a leading zero group is accepted */,
    {"484040404020", INT_MIN},
};

TEST(TelvdumpParam, DecodesTheDocumentedExamples) {
  for (const ParamCase &c : kParams) {
    const std::string b = fixture::hexbytes(c.hex);
    size_t pos = 0;
    int32_t value = 12345;
    std::string why;
    ASSERT_TRUE(
        read_param(reinterpret_cast<const uint8_t *>(b.data()), b.size(), &pos, &value, &why))
        << c.hex << ": " << why;
    EXPECT_EQ(value, c.value) << c.hex;
    EXPECT_EQ(pos, b.size()) << c.hex;
  }
}

// Every value the test encoder makes from the written rule decodes back,
// including the most negative int, and consecutive parameters split right.
TEST(TelvdumpParam, ReadsBackTheEncodingRule) {
  const int64_t values[] = {0,   1,    -1,   15,     -15,     16,      17,      255,
                            256, 1023, 1024, -65536, 1 << 20, INT_MAX, INT_MIN, INT_MIN + 1};
  std::string all;
  for (int64_t v : values) all += fixture::param(v);
  size_t pos = 0;
  for (int64_t v : values) {
    int32_t got = 0;
    std::string why;
    ASSERT_TRUE(
        read_param(reinterpret_cast<const uint8_t *>(all.data()), all.size(), &pos, &got, &why))
        << v << ": " << why;
    EXPECT_EQ(got, v);
  }
  EXPECT_EQ(pos, all.size());
}

struct BadParam {
  const char *hex;
  size_t offset;    // where the decoder reports the fault
  const char *why;  // part of the message
};

TEST(TelvdumpParam, RefusesMalformedParameters) {
  const BadParam cases[] = {
      {"41", 1, "ends inside"},                  // group byte, then nothing
      {"411e", 1, "0x1e"},                       // RS where the final byte belongs
      {"4141414141413f", 5, "longer than six"},  // six group bytes
      {"7f7f7f7f7f3f", 0, "32-bit"},             // magnitude far above 2^31
      {"484040404021", 0, "32-bit"},             // -(2^31 + 1)
      {"484040404030", 0, "32-bit"},             // +2^31
      {"0a", 0, "0x0a"},                         // control byte
  };
  for (const BadParam &c : cases) {
    const std::string b = fixture::hexbytes(c.hex);
    size_t pos = 0;
    int32_t value = 7;
    std::string why;
    EXPECT_FALSE(
        read_param(reinterpret_cast<const uint8_t *>(b.data()), b.size(), &pos, &value, &why))
        << c.hex;
    EXPECT_EQ(pos, c.offset) << c.hex;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.hex << ": " << why;
    EXPECT_EQ(value, 7) << c.hex;
  }
}

struct PackCase {
  const char *packed;
  std::string plain;
};

TEST(TelvdumpPackbits, ExpandsTheDocumentedRuns) {
  const PackCase cases[] = {
      {"fe41", "AAA"},
      {"02414243", "ABC"},
      {"0041ff42", "ABB"},
      {"0078", "x"},
      {"8162ff62", std::string(130, 'b')},  // run of 128, then run of 2
      {"80fe41", "AAA"},                    // -128 is a no-op
      {"", ""},
  };
  for (const PackCase &c : cases) {
    const std::string b = fixture::hexbytes(c.packed);
    std::vector<uint8_t> out;
    size_t bad = 99;
    ASSERT_TRUE(packbits_decode(reinterpret_cast<const uint8_t *>(b.data()), b.size(), out, &bad))
        << c.packed;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.plain) << c.packed;
  }
}

// The worst case of the compressor (one literal, then a pair, repeated)
// expands to exactly its input.
TEST(TelvdumpPackbits, ExpandsTheWorstCase) {
  std::string packed, plain;
  for (int i = 0; i < 100; ++i) {
    const char a = static_cast<char>(i), b = static_cast<char>(i + 128);
    packed += std::string("\x00", 1) + a + "\xff" + b;
    plain += std::string(1, a) + b + b;
  }
  std::vector<uint8_t> out;
  ASSERT_TRUE(packbits_decode(reinterpret_cast<const uint8_t *>(packed.data()), packed.size(), out,
                              nullptr));
  EXPECT_EQ(std::string(out.begin(), out.end()), plain);
}

TEST(TelvdumpPackbits, NamesTheControlByteOfACutRun) {
  const struct {
    const char *packed;
    size_t bad;
  } cases[] = {{"02 41 42", 0}, {"fe", 0}, {"00 41 fe", 2}, {"00 41 05 41 42", 2}};
  for (const auto &c : cases) {
    const std::string b = fixture::hexbytes(c.packed);
    std::vector<uint8_t> out;
    size_t bad = 99;
    EXPECT_FALSE(packbits_decode(reinterpret_cast<const uint8_t *>(b.data()), b.size(), out, &bad))
        << c.packed;
    EXPECT_EQ(bad, c.bad) << c.packed;
  }
}

}  // namespace
