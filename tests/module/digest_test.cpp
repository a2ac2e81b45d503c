// SHA-256 from the run-time provider, checked against Python's hashlib, and
// the behaviour without a provider.
#include "module/digest.h"

#include <gtest/gtest.h>

#include "ext_test_util.h"

namespace telv::module {
namespace {

using test::hex;

class Digest : public ::testing::Test {
 protected:
  void TearDown() override { digest_set_providers_enabled_for_test(true); }
};

TEST_F(Digest, MatchesAnIndependentSha256) {
  const std::vector<std::vector<uint8_t>> messages = {
      {},
      test::bytes_of("abc"),
      {0x00, 0x98, 0x96, 0x7f, 1, 2, 3, 4, 5, 6, 7, 8},
      std::vector<uint8_t>(1000, 0xA5),
  };
  for (const auto &m : messages) {
    Sha256 out{};
    ASSERT_TRUE(sha256(m.data(), m.size(), &out));
    EXPECT_EQ(hex({out.begin(), out.end()}), test::python_sha256(m)) << m.size();
  }
  // The well-known digest of "abc", in case the interpreter is missing.
  Sha256 abc{};
  ASSERT_TRUE(sha256(reinterpret_cast<const uint8_t *>("abc"), 3, &abc));
  EXPECT_EQ(hex({abc.begin(), abc.begin() + 4}), "ba 78 16 bf");
}

TEST_F(Digest, WithoutProviderNoDigestIsProduced) {
  digest_set_providers_enabled_for_test(false);
  Sha256 out{};
  out.fill(0x5A);
  EXPECT_FALSE(sha256(reinterpret_cast<const uint8_t *>("abc"), 3, &out));
  EXPECT_EQ(out[0], 0x5A);
  digest_set_providers_enabled_for_test(true);
  EXPECT_TRUE(sha256(reinterpret_cast<const uint8_t *>("abc"), 3, &out));
}

TEST_F(Digest, SaltsAreFreshRandomBytes) {
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(read_salt(8, &a));
  ASSERT_TRUE(read_salt(8, &b));
  EXPECT_EQ(a.size(), 8u);
  EXPECT_NE(a, b);  // 2^-64 chance of a false failure
}

}  // namespace
}  // namespace telv::module
