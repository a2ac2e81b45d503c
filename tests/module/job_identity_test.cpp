// The job identity and the job section content: execution codes, mail
// boxes, names, secured print, the CS-mode credentials with their salted
// digests, and the simple and list forms of the job attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "ext_test_util.h"
#include "module/digest.h"
#include "module/job-identity.h"

namespace telv::module {
namespace {

using test::hex;
using test::make_options;

// Checks how job options and job_params become a JobIdentity, and how that identity becomes a
// JobSection. Tests that look at attributes take one path: job_identity_evaluate must return 0,
// section_of then builds the section from the same params, and by_id, ids or find pick out what to
// compare. Bits in model_method and model_method2 steer the output, so params_with sets them for
// each job. The locale variables and the digest provider switch are process-wide, so the fixture
// resets them around every test.
class JobIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // LC_CTYPE outranks LANG, so a value left by JapaneseLocaleNames would change the character
    // set of the names in a later test. Removing it lets LANG=C decide.
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
  }
  // Runs even when a test stops at a failed ASSERT, so a test that turned the providers off cannot
  // make later digest tests fail.
  void TearDown() override { digest_set_providers_enabled_for_test(true); }
};

// Attributes by id, as hex text (the last one wins for a repeated id).
std::map<int, std::string> by_id(const AttributeList &list) {
  std::map<int, std::string> out;
  // A repeated id overwrites the earlier value here, so a duplicate shows up only in the list that
  // ids() returns.
  for (const Attribute &a : list) out[a.id] = hex(a.value);
  return out;
}

// Keeps both the order and any duplicates, which the map from by_id loses. Tests compare this list
// when the sequence of attributes matters.
std::vector<int> ids(const AttributeList &list) {
  std::vector<int> out;
  for (const Attribute &a : list) out.push_back(a.id);
  return out;
}

// The job section of an identity.
JobSection section_of(const JobIdentity &id, const job_params &p) {
  JobSection s;
  job_identity_section(id, p, &s);
  return s;
}

// The JOB_ATTR attributes of the simple form: after JOB_START, then trailing.
AttributeList plain(const JobSection &s) {
  // The order of the two parts is part of what callers check: simple_attrs first, then
  // trailing_attrs.
  AttributeList out = s.simple_attrs;
  out.insert(out.end(), s.trailing_attrs.begin(), s.trailing_attrs.end());
  return out;
}

// The empty braces zero every other field, so the credential strings start out empty and the CS
// switches start at 0. A test then sets only what it is about. The department gets its explicit
// "none" marker instead of relying on that zero.
job_params params_with(int32_t mm, int32_t mm2 = 0) {
  job_params p{};
  p.model_method = mm;
  p.model_method2 = mm2;
  p.dept_id = JOB_PARAMS_NO_DEPT;
  return p;
}

TEST_F(JobIdentityTest, ExecutionModesAndMailBoxes) {
  // With a box in use, the box word is 0x80000000 plus the box number: 99 is 0x63 and gives
  // 0x80000063. The number 150 is not accepted and gives box 0. A plain print job without a box
  // has word 0 and an empty list. Only the hold rows without a box change the hold fields, to 2
  // and 4041; hold with box 5 keeps 3 and 0, just as store does.
  struct Case {
    std::vector<std::pair<const char *, const char *>> options;
    uint8_t exec_code;
    uint32_t box_word;
    std::vector<uint16_t> boxes;
    uint8_t hold_flag;
    uint32_t hold_word;
  };
  const Case cases[] = {
      {{}, 1, 0, {}, 3, 0},
      {{{"QXJobExecMode", "print"}}, 1, 0, {}, 3, 0},
      {{{"QXJobExecMode", "HOLD"}}, 3, 0x80000000u, {0}, 2, 4041},
      {{{"QXJobExecMode", "store"}}, 3, 0x80000000u, {0}, 3, 0},
      {{{"QXJobExecMode", "other"}}, 0, 0x80000000u, {0}, 3, 0},
      {{{"QXMailBox", "5"}}, 1, 0x80000005u, {5}, 3, 0},
      {{{"QXMailBox", "99"}, {"QXJobExecMode", "store"}}, 3, 0x80000063u, {99}, 3, 0},
      {{{"QXMailBox", "150"}}, 1, 0x80000000u, {0}, 3, 0},
      {{{"QXMailBox", "5"}, {"QXJobExecMode", "hold"}}, 3, 0x80000005u, {5}, 3, 0},
  };
  for (const auto &c : cases) {
    option_list *head = nullptr;
    for (const auto &[k, v] : c.options) option_list_add(&head, k, v, 0);
    // Wrapped only after the loop, because option_list_add takes the address of head and may
    // change it with each entry.
    test::Options opts(head);
    JobIdentity id;
    ASSERT_EQ(job_identity_evaluate(opts.get(), params_with(0), &id), 0);
    // The trace shows the value of the first option only, so both rows that begin with mail box 5
    // read "5"; the execution code tells them apart.
    SCOPED_TRACE(c.options.empty() ? "none" : c.options[0].second);
    EXPECT_EQ(id.exec_code, c.exec_code);
    EXPECT_EQ(id.box_word, c.box_word);
    EXPECT_EQ(id.box_numbers, c.boxes);
    EXPECT_EQ(id.hold_flag, c.hold_flag);
    EXPECT_EQ(id.hold_word, c.hold_word);
  }
}

TEST_F(JobIdentityTest, SimpleFormSection) {
  auto opts = make_options({{"QXDocName", "doc"},
                            {"QXUsrName", "bob"},
                            {"QXJobNote", "hi"},
                            {"QXJobDetails", "more"},
                            {"QXMailBox", "5"},
                            {"QXHighBlackDensity", "on"}});
  job_params p = params_with(0);
  JobIdentity id;
  ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
  JobSection s = section_of(id, p);
  EXPECT_EQ(s.exec_code, 1);
  EXPECT_EQ(s.box_word, 0x80000005u);
  // Without bit 0x4 in model_method the attributes go to the simple form and the list stays empty.
  // ListFormSection checks the opposite case.
  EXPECT_TRUE(s.list_attrs.empty());
  EXPECT_EQ(ids(plain(s)), (std::vector<int>{13, 4, 6, 7, 2487}));
  auto a = by_id(plain(s));
  EXPECT_EQ(a[13], "04");
  // Two character set bytes come first, then a length byte, then the text: 03 is the length of
  // "doc".
  EXPECT_EQ(a[4], "00 03 03 64 6f 63");
  EXPECT_EQ(a[6], "00 03 03 62 6f 62");
  // Note and details share one attribute, each closed by a zero that the length counts: "hi" and
  // "more" give 2 + 1 + 4 + 1 = 8.
  EXPECT_EQ(a[7], "00 03 08 68 69 00 6d 6f 72 65 00");
  EXPECT_EQ(a[2487], "01 01 02");
}

TEST_F(JobIdentityTest, SecuredJobCarriesThePinAndTheSecuredUser) {
  // The capital letter is deliberate input: other tests write "secured", and both spellings must
  // select the same kind of job.
  auto opts = make_options({{"QXJobExecMode", "Secured"}, {"QXUsrName", "bob"}});
  job_params p = params_with(0);
  std::strcpy(p.secured_user, "sue");
  std::strcpy(p.secured_password, "12345678");
  JobIdentity id;
  ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
  EXPECT_EQ(id.job_kind, JOB_KIND_SECURED);
  JobSection s = section_of(id, p);
  EXPECT_EQ(s.exec_code, 1);
  // Unlike hold and store, which fall back to box 0 with the top bit set, a secured job uses no
  // box and leaves the whole word at 0.
  EXPECT_EQ(s.box_word, 0u);
  EXPECT_EQ(ids(plain(s)), (std::vector<int>{13, 19, 6}));
  auto a = by_id(plain(s));
  EXPECT_EQ(a[13], "06");
  EXPECT_EQ(a[19], "07 31 32 33 34 35 36 37");  // first seven characters
  EXPECT_EQ(a[6], "00 03 03 73 75 65");         // the secured user replaces QXUsrName
}

TEST_F(JobIdentityTest, SecuredJobWithoutUserOrPinFails) {
  auto opts = make_options({{"QXJobExecMode", "secured"}});
  // One missing part is enough to fail, and the same message is expected whether the user, the PIN
  // or both are empty.
  const std::pair<const char *, const char *> cases[] = {{"", "1234"}, {"sue", ""}, {"", ""}};
  for (const auto &[user, pin] : cases) {
    job_params p = params_with(0);
    std::strcpy(p.secured_user, user);
    std::strcpy(p.secured_password, pin);
    JobIdentity id;
    // Capture must begin before the call that prints and end with GetCapturedStderr, since only
    // one capture can be open at a time. The check between them is an EXPECT, so a failure there
    // does not leave the capture running into the next round.
    testing::internal::CaptureStderr();
    EXPECT_EQ(job_identity_evaluate(opts.get(), p, &id), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: src = job, line = 1468, log = none of secured print password and "
              "username\n");
  }
}

TEST_F(JobIdentityTest, ListFormSection) {
  auto opts = make_options({{"QXDocName", "d"},
                            {"QXUsrName", "u"},
                            {"QXJobExecMode", "hold"},
                            {"QXDisableJobAccountingBW", "true"},
                            {"QXColorMode", "mono"},
                            {"ColorDevice", "True"}});
  struct Case {
    int32_t mm;
    std::vector<int> ids;
    std::string box;
  };
  // Bit 0x8 sends the box data as attribute 304 instead of 285, and bit 0x100 adds 2287 at the
  // end. In the first box value, 02 is the hold flag and 80 00 00 00 the box word. In the second,
  // 0f c9 is 4041, the hold word from the execution mode test.
  const Case cases[] = {
      {0x4, {240, 285, 13, 4, 279, 6}, "02 80 00 00 00 00 00 00 00"},
      {0x4 | 0x8 | 0x100,
       {240, 304, 13, 4, 279, 6, 2287},
       "02 00 01 00 00 0f c9 00 00 00 00 00 00"},
  };
  for (const auto &c : cases) {
    job_params p = params_with(c.mm);
    JobIdentity id;
    ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
    JobSection s = section_of(id, p);
    EXPECT_TRUE(s.simple_attrs.empty());
    EXPECT_EQ(ids(s.list_attrs), c.ids);
    auto a = by_id(s.list_attrs);
    EXPECT_EQ(a[240], "03");
    EXPECT_EQ(a[(c.mm & 0x8) ? 304 : 285], c.box);
    // Two missing ids would also compare equal here, as operator[] makes empty strings. The id
    // list checked above rules that out.
    EXPECT_EQ(a[279], a[4]);
    if (c.mm & 0x100) {
      EXPECT_EQ(a[2287], "01");
    }
    EXPECT_TRUE(s.trailing_attrs.empty());
  }
}

TEST_F(JobIdentityTest, ListFormWithoutCsSecuredSendsThePinInClear) {
  auto opts = make_options({{"QXJobExecMode", "secured"}});
  job_params p = params_with(0x4);
  std::strcpy(p.secured_user, "sue");
  std::strcpy(p.secured_password, "0042");
  JobIdentity id;
  ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
  // The section is a temporary that lives to the end of this statement; by_id copies the values
  // into text before then.
  auto a = by_id(section_of(id, p).list_attrs);
  // A PIN in clear keeps its leading zeros: length 4, then the characters "0042". The hashed form
  // drops them.
  EXPECT_EQ(a[19], "04 30 30 34 32");
  EXPECT_EQ(a.count(2438), 0u);
}

// The salt and digest at the end of an attribute value, checked against
// Python's SHA-256 of `message` followed by the salt.
void expect_salted_digest(const std::vector<uint8_t> &value, std::size_t salt_at,
                          std::vector<uint8_t> message) {
  // The block takes 1 + 8 + 1 + 32 = 42 bytes from salt_at. The size is checked first because the
  // lines below index and copy without further checks. A failed ASSERT leaves only this helper,
  // not the test that called it.
  ASSERT_GE(value.size(), salt_at + 1 + 8 + 1 + 32);
  ASSERT_EQ(value[salt_at], 8);
  std::vector<uint8_t> salt(value.begin() + salt_at + 1, value.begin() + salt_at + 9);
  ASSERT_EQ(value[salt_at + 9], 32);
  std::vector<uint8_t> digest(value.begin() + salt_at + 10, value.begin() + salt_at + 42);
  // The salt differs between jobs, so no fixed digest can be expected. It is read back from the
  // value and put after the message, the same order in which the module hashes them.
  message.insert(message.end(), salt.begin(), salt.end());
  EXPECT_EQ(hex(digest), test::python_sha256(message));
}

// Returns the first match, where by_id keeps the last, or nullptr when the id is absent. The
// pointer leads into the list itself, so callers hold the section in a named variable and check
// the pointer before using it.
const Attribute *find(const AttributeList &list, int id) {
  for (const Attribute &a : list)
    if (a.id == id) return &a;
  return nullptr;
}

TEST_F(JobIdentityTest, CsSecuredPinIsHashedWithoutLeadingZeros) {
  auto opts = make_options({{"QXJobExecMode", "secured"}});
  job_params p = params_with(0x4);
  p.cs_secured = 1;
  std::strcpy(p.secured_user, "sue");
  std::strcpy(p.secured_password, "00123456789");
  JobIdentity id;
  ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
  JobSection s = section_of(id, p);
  // The hashed credential 2438 takes the place of attribute 19, so the PIN is not also sent in
  // clear.
  EXPECT_EQ(ids(s.list_attrs), (std::vector<int>{240, 13, 2438, 6}));
  const Attribute *sec = find(s.list_attrs, 2438);
  ASSERT_NE(sec, nullptr);
  // Two leading bytes plus the 42-byte salt and digest block, with nothing after it.
  ASSERT_EQ(sec->value.size(), 44u);
  EXPECT_EQ(sec->value[0], 2);
  EXPECT_EQ(sec->value[1], 0);
  // The PIN is cut to "0012345" and hashed as the number 12345.
  expect_salted_digest(sec->value, 2, test::bytes_of("12345"));
}

TEST_F(JobIdentityTest, CsDepartmentCredential) {
  auto opts = make_options({{"QXUsrName", "bob"}});
  struct Case {
    int32_t mm;
    int32_t mm2;
    int32_t cs_job_account;
    std::string head;  // kind, department, user name part
  };
  // The department 1234567 is 0x0012D687, sent as four big-endian bytes after the kind. A length
  // byte and the user name follow. The second row leaves cs_job_account at 0 and gets the same
  // credential through bit 0x400000. In the third, bit 0x8 of model_method2 reduces the name to a
  // zero length.
  const Case cases[] = {
      {0x4, 0, 1, "02 00 12 d6 87 03 62 6f 62"},
      {0x4 | 0x400000, 0, 0, "02 00 12 d6 87 03 62 6f 62"},  // both CS modes by model
      {0x4, 0x8, 1, "02 00 12 d6 87 00"},                    // no user name in the credential
  };
  for (const auto &c : cases) {
    job_params p = params_with(c.mm, c.mm2);
    p.cs_job_account = c.cs_job_account;
    p.account_mode = 1;
    p.dept_id = 1234567;
    p.dept_password = 7654321;
    JobIdentity id;
    ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
    JobSection s = section_of(id, p);
    const Attribute *acc = find(s.list_attrs, 353);
    ASSERT_NE(acc, nullptr);
    // Turns hex text back into a byte count: each byte takes two digits and a space, except that
    // the last has no space. "02 00 12 d6 87 00" has 17 characters, so (17 + 1) / 3 = 6 bytes.
    std::size_t head_len = (c.head.size() + 1) / 3;
    EXPECT_EQ(hex({acc->value.begin(), acc->value.begin() + head_len}), c.head);
    EXPECT_EQ(acc->value.size(), head_len + 1 + 8 + 1 + 32);
    // The digest covers the password as four big-endian bytes: 7654321 = 0x0074CBB1.
    expect_salted_digest(acc->value, head_len, {0x00, 0x74, 0xcb, 0xb1});
  }
}

TEST_F(JobIdentityTest, CsAccountingWithoutDepartmentIsKindNone) {
  auto opts = make_options({{"QXUsrName", "bob"},
                            {"QXDisableJobAccountingBW", "true"},
                            {"QXColorMode", "mono"},
                            {"ColorDevice", "true"}});
  struct Case {
    int32_t account_mode;
    int64_t dept_id;
  };
  // The last row has department 55 and still ends as kind 1, because the options above switch
  // accounting off for a mono job on a colour device. Without those options a department leads to
  // kind 2.
  const Case cases[] = {{0, JOB_PARAMS_NO_DEPT}, {1, JOB_PARAMS_NO_DEPT}, {1, 55}};
  for (const auto &c : cases) {
    job_params p = params_with(0x4);
    p.cs_job_account = 1;
    p.account_mode = c.account_mode;
    p.dept_id = c.dept_id;
    JobIdentity id;
    ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
    auto a = by_id(section_of(id, p).list_attrs);
    // Kind 1 still carries the user name, but the department is four zero bytes, and the final two
    // zeros are the empty salt and digest lengths.
    EXPECT_EQ(a[353], "01 00 00 00 00 03 62 6f 62 00 00") << c.account_mode;
  }
}

TEST_F(JobIdentityTest, CsUserAuthentication) {
  auto opts = make_options({{"QXUsrName", "bob"}});
  job_params p = params_with(0x4, 0x8);
  p.cs_job_account = 1;
  p.account_mode = 2;
  std::strcpy(p.auth_user, "alice");
  std::strcpy(p.auth_password, "s3cret");
  JobIdentity id;
  ASSERT_EQ(job_identity_evaluate(opts.get(), p, &id), 0);
  JobSection s = section_of(id, p);
  auto a = by_id(s.list_attrs);
  EXPECT_EQ(a[6], "00 03 05 61 6c 69 63 65");  // the authenticated user replaces QXUsrName
  const Attribute *acc = find(s.list_attrs, 353);
  ASSERT_NE(acc, nullptr);
  // Kind 3 keeps its user name even with bit 3 of model_method2.
  EXPECT_EQ(hex({acc->value.begin(), acc->value.begin() + 11}), "03 00 00 00 00 05 61 6c 69 63 65");
  // The name part is 1 + 4 + 1 + 5 = 11 bytes long, so the salt starts at 11. A user password is
  // hashed as its text, while a department password is hashed as a number.
  expect_salted_digest(acc->value, 11, test::bytes_of("s3cret"));

  // The password stays in place, so the missing name alone must cause the failure.
  std::memset(p.auth_user, 0, sizeof p.auth_user);
  JobIdentity no_user;
  EXPECT_EQ(job_identity_evaluate(opts.get(), p, &no_user), -1);
}

TEST_F(JobIdentityTest, WithoutDigestProviderCsCredentialsFail) {
  digest_set_providers_enabled_for_test(false);
  auto secured = make_options({{"QXJobExecMode", "secured"}});
  job_params p = params_with(0x4);
  p.cs_secured = 1;
  std::strcpy(p.secured_user, "sue");
  std::strcpy(p.secured_password, "1234");
  JobIdentity a;
  EXPECT_EQ(job_identity_evaluate(secured.get(), p, &a), -1);

  // This local hides the helper plain() for the rest of the test.
  auto plain = make_options({});
  job_params q = params_with(0x4);
  q.cs_job_account = 1;
  q.account_mode = 1;
  q.dept_id = 7;
  JobIdentity b;
  EXPECT_EQ(job_identity_evaluate(plain.get(), q, &b), -1);

  // Without a CS mode nothing needs a digest, and the job goes on.
  job_params r = params_with(0x4);
  r.account_mode = 1;
  r.dept_id = 7;
  JobIdentity c;
  EXPECT_EQ(job_identity_evaluate(plain.get(), r, &c), 0);
  // A CS job-account job without a department needs no digest either.
  q.dept_id = JOB_PARAMS_NO_DEPT;
  // A fresh identity for each call keeps results of an earlier, failed evaluation out of this one.
  JobIdentity d;
  EXPECT_EQ(job_identity_evaluate(plain.get(), q, &d), 0);
}

TEST_F(JobIdentityTest, SaltsAreNewForEveryJob) {
  auto opts = make_options({{"QXJobExecMode", "secured"}});
  job_params p = params_with(0x4);
  p.cs_secured = 1;
  std::strcpy(p.secured_user, "sue");
  std::strcpy(p.secured_password, "1234");
  JobIdentity a, b;
  ASSERT_EQ(job_identity_evaluate(opts.get(), p, &a), 0);
  ASSERT_EQ(job_identity_evaluate(opts.get(), p, &b), 0);
  // Options and params are the same for both jobs, so only the salt can make the digests differ.
  // The credential may be dereferenced because cs_secured is set and both evaluations returned 0.
  EXPECT_NE(a.secured_credential->salt, b.secured_credential->salt);
  EXPECT_NE(a.secured_credential->digest, b.secured_credential->digest);
}

TEST_F(JobIdentityTest, MatchingMethodTable) {
  const std::pair<const char *, const char *> cases[] = {
      {"Monitor", "Perceptual_A"},        {"Photographic", "Perceptual_B"},
      {"colorimetric", "Colorimetric"},   {"Vividphoto", "Saturation"},
      {"CustomColor_1", "CustomColor_1"}, {"Other", nullptr},
  };
  for (const auto &[value, text] : cases) {
    auto opts = make_options({{"QXMatchingMethod", value}});
    JobIdentity with_bit, without_bit;
    ASSERT_EQ(job_identity_evaluate(opts.get(), params_with(0, 0x2), &with_bit), 0);
    // The same option is evaluated without bit 0x2 of model_method2, which must leave the matching
    // empty even for a known name.
    ASSERT_EQ(job_identity_evaluate(opts.get(), params_with(0, 0), &without_bit), 0);
    EXPECT_EQ(without_bit.matching, nullptr);
    if (text == nullptr) {
      EXPECT_EQ(with_bit.matching, nullptr) << value;
    } else {
      ASSERT_NE(with_bit.matching, nullptr) << value;
      EXPECT_STREQ(with_bit.matching, text);
    }
  }
  auto opts = make_options({{"QXMatchingMethod", "Vividphoto"}});
  JobIdentity id;
  ASSERT_EQ(job_identity_evaluate(opts.get(), params_with(0, 0x2), &id), 0);
  auto a = by_id(plain(section_of(id, params_with(0, 0x2))));
  // The length takes two bytes here, 00 0a for the ten letters of "Saturation", where the name
  // attributes use one.
  EXPECT_EQ(a[11918], "03 f2 00 0a 53 61 74 75 72 61 74 69 6f 6e");
}

TEST_F(JobIdentityTest, JapaneseLocaleNames) {
  // Overrides the LANG=C set by SetUp, so names are converted for a Japanese locale. The next
  // SetUp removes it again.
  setenv("LC_CTYPE", "ja_JP.UTF-8", 1);
  auto opts =
      make_options({{"QXDocName", "\xe6\x97\xa5\xe6\x9c\xac"}, {"QXJobNote", "\xe6\x97\xa5"}});
  JobIdentity sjis, utf8;
  ASSERT_EQ(job_identity_evaluate(opts.get(), params_with(0), &sjis), 0);
  ASSERT_EQ(job_identity_evaluate(opts.get(), params_with(0x8000000), &utf8), 0);
  // The six UTF-8 bytes become four in Shift JIS, hence length 04. With bit 0x8000000 the name
  // keeps its UTF-8 bytes and the two character set bytes change as well.
  EXPECT_EQ(by_id(plain(section_of(sjis, params_with(0))))[4], "00 11 04 93 fa 96 7b");
  auto a = by_id(plain(section_of(utf8, params_with(0x8000000))));
  EXPECT_EQ(a[4], "03 f2 06 e6 97 a5 e6 9c ac");
  EXPECT_EQ(a[7], "00 11 04 93 fa 00 00");  // the note stays in the locale's set
}

}  // namespace
}  // namespace telv::module
