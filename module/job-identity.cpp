// The job identity: execution mode, mail box, names, note and credentials.
#include "module/job-identity.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "module/account.h"
#include "module/digest.h"
#include "module/packet.h"
#include "module/table-lookup.h"

namespace telv::module {

namespace {

// Marks a word that refers to a box. The number stays below 100, so adding it cannot disturb the
// top bit: box 12 gives 0x8000000C.
constexpr uint32_t kBoxFlag = 0x80000000u;
constexpr uint32_t kHoldWordNoBox = 4041;
constexpr std::size_t kNameField = 32;
constexpr std::size_t kDetailsField = 128;
constexpr std::size_t kMaxPin = 7;
constexpr std::size_t kSaltLength = 8;

constexpr int32_t kMmUtf8Names = 0x8000000;  // model_method bit 27
constexpr int32_t kMm2MatchingAttr = 0x2;    // model_method2 bit 1

// QXJobExecMode → job execution code.
struct ExecRow {
  const char *key;
  uint8_t code;
};
// "secured" has the same code as "print"; the two are told apart by job_kind. "store" and "hold"
// differ only in the hold flag and word.
constexpr ExecRow kExecModes[] = {{"print", 1}, {"secured", 1}, {"store", 3}, {"hold", 3}};

// QXMatchingMethod → text of attribute 11918.
struct MatchingRow {
  const char *key;
  const char *text;
};
constexpr MatchingRow kMatching[] = {
    {"Monitor", "Perceptual_A"},        {"Photographic", "Perceptual_B"},
    {"Colorimetric", "Colorimetric"},   {"Vividphoto", "Saturation"},
    {"CustomColor_1", "CustomColor_1"},
};

// QXHighBlackDensity → bytes of attribute 2487.
struct DensityRow {
  const char *key;
  std::array<uint8_t, 2> bytes;
};
constexpr DensityRow kBlackDensity[] = {{"Off", {1, 1}}, {"On", {1, 2}}};

// A 36-character credential field as text (terminated only when shorter).
std::string_view field_text(const char (&field)[JOB_PARAMS_NAME_LEN]) {
  // The length search stops at the end of the field, which may have no terminator. The view points
  // into params and copies nothing.
  return std::string_view(field, strnlen(field, JOB_PARAMS_NAME_LEN));
}

// Salt and SHA-256 of `message` followed by the salt.
bool salted_digest(std::vector<uint8_t> message, std::vector<uint8_t> *salt,
                   std::vector<uint8_t> *digest) {
  if (!read_salt(kSaltLength, salt)) return false;
  message.insert(message.end(), salt->begin(), salt->end());
  Sha256 hash{};
  bool ok = sha256(message.data(), message.size(), &hash);
  // The buffer is cleared before the result is tested, so it is wiped when hashing fails too.
  explicit_bzero(message.data(), message.size());
  if (!ok) return false;
  digest->assign(hash.begin(), hash.end());
  return true;
}

std::vector<uint8_t> bytes_of(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Builds the accounting credential of CS job-account mode; false when the
// identity fails.
bool build_account_credential(const job_params &params, LocaleKind locale, bool utf8,
                              JobIdentity *identity) {
  AccountCredential cred;
  if (params.account_mode == ACCOUNT_USER_AUTH) {
    std::string_view user = field_text(params.auth_user);
    // User authentication without a user fails the whole evaluation.
    if (user.empty()) return false;
    cred.kind = CREDENTIAL_USER_AUTH;
    // Replaces the name from the options, and also the secured user set in step 4, because
    // credentials are built later.
    identity->user_name = convert_text(user, kNameField, utf8, locale);
    if (!salted_digest(bytes_of(field_text(params.auth_password)), &cred.salt, &cred.digest))
      return false;
  } else if (params.account_mode == ACCOUNT_DEPARTMENT && identity->bw_exempt == 0 &&
             params.dept_id != JOB_PARAMS_NO_DEPT) {
    cred.kind = CREDENTIAL_DEPARTMENT;
    cred.department = static_cast<uint32_t>(params.dept_id);
    auto pw = static_cast<uint32_t>(params.dept_password);
    // The department password is hashed as four big-endian bytes, not as text: 1234 becomes 00 00
    // 04 D2.
    std::vector<uint8_t> message = {static_cast<uint8_t>(pw >> 24), static_cast<uint8_t>(pw >> 16),
                                    static_cast<uint8_t>(pw >> 8), static_cast<uint8_t>(pw)};
    if (!salted_digest(std::move(message), &cred.salt, &cred.digest)) return false;
  }
  // Reached for other account modes as well, for an exempt job and for a missing department. The
  // credential is then stored with its default fields, and that counts as success.
  identity->account_credential = std::move(cred);
  return true;
}

// Builds the secured-print credential: the PIN as a number, salted and hashed.
bool build_secured_credential(JobIdentity *identity) {
  SecuredCredential cred;
  char digits[32];
  // Going through a number drops leading zeros, so "0042" is hashed as "42", and text without
  // leading digits becomes "0". The buffer has room for any long.
  std::snprintf(digits, sizeof digits, "%ld", std::strtol(identity->pin.c_str(), nullptr, 10));
  cred.pin_digits = digits;
  explicit_bzero(digits, sizeof digits);
  if (!salted_digest(bytes_of(cred.pin_digits), &cred.salt, &cred.digest)) return false;
  identity->secured_credential = std::move(cred);
  return true;
}

}  // namespace

JobIdentity::~JobIdentity() {
  // Overwrites the digits before the strings release their memory; explicit_bzero is used because
  // a plain memset there could be optimised away.
  if (!pin.empty()) explicit_bzero(pin.data(), pin.size());
  if (secured_credential && !secured_credential->pin_digits.empty())
    explicit_bzero(secured_credential->pin_digits.data(), secured_credential->pin_digits.size());
}

int job_identity_evaluate(const option_list *opts, const job_params &params,
                          JobIdentity *identity) {
  const LocaleKind locale = classify_locale(process_locale());
  const bool utf8 = (params.model_method & kMmUtf8Names) != 0;
  const std::optional<std::string> exec_mode = option_value(opts, "QXJobExecMode");
  const bool secured = exec_mode && equals_nocase(*exec_mode, "secured");

  // 1. Execution code.
  identity->exec_code = 1;
  if (exec_mode) {
    const ExecRow *row = find_row(kExecModes, exec_mode);
    // A missing option means code 1, but a mode that is not in the table means 0.
    identity->exec_code = row != nullptr ? row->code : 0;
  }
  identity->hold_flag = 3;
  identity->hold_word = 0;

  // 2. Mail box.
  identity->box_numbers.clear();
  if (auto box = option_value(opts, "QXMailBox")) {
    auto v = static_cast<uint16_t>(decimal_value(*box));
    // Numbers above 99 fall back to box 0 with the flag still set, so 120 gives 0x80000000.
    identity->box_word = kBoxFlag + (v <= 99 ? v : 0);
    identity->box_numbers.push_back(v <= 99 ? v : 0);
  } else if (identity->exec_code == 1) {
    identity->box_word = 0;
  } else {
    // Any code but 1 needs a box, so box 0 is used, also for the unknown mode with code 0. Only
    // "hold" changes the flag and word, and only when QXMailBox is absent.
    identity->box_word = kBoxFlag;
    identity->box_numbers.push_back(0);
    if (exec_mode && equals_nocase(*exec_mode, "hold")) {
      identity->hold_flag = 2;
      identity->hold_word = kHoldWordNoBox;
    }
  }

  // 3. Names.
  identity->doc_name = convert_text(option_text(opts, "QXDocName"), kNameField, utf8, locale);
  identity->user_name = convert_text(option_text(opts, "QXUsrName"), kNameField, utf8, locale);

  // 4. Secured print needs both the secured user and the PIN.
  identity->job_kind = JOB_KIND_NORMAL;
  if (secured) {
    std::string_view user = field_text(params.secured_user);
    std::string_view pin = field_text(params.secured_password);
    if (user.empty() || pin.empty()) {
      std::fprintf(stderr, "ERROR: src = %s, line = %d, log = %s\n", "job", 1468,
                   "none of secured print password and username");
      // Fields set by the earlier steps keep their values, so after -1 the identity is only partly
      // filled.
      return -1;
    }
    identity->pin.assign(pin.substr(0, kMaxPin));
    identity->job_kind = JOB_KIND_SECURED;
    // The secured user takes the place of QXUsrName from step 3, so this must come after it.
    identity->user_name = convert_text(user, kNameField, utf8, locale);
  }

  // 5. Black-and-white exemption.
  identity->bw_exempt = option_is(opts, "QXDisableJobAccountingBW", "true") &&
                        option_is(opts, "QXColorMode", "mono") &&
                        option_is(opts, "ColorDevice", "true");

  // 6. Note and details, always in the locale's own character set.
  identity->job_note = convert_text(option_text(opts, "QXJobNote"), kNameField, false, locale);
  identity->job_details =
      convert_text(option_text(opts, "QXJobDetails"), kDetailsField, false, locale);

  // 7. and 8. Credentials of the CS modes.
  if (cs_job_account_active(params) && !build_account_credential(params, locale, utf8, identity))
    return -1;
  // Needs the PIN and job kind from step 4; jobs that are not secured pass without a credential.
  if (cs_secured_active(params) && identity->job_kind == JOB_KIND_SECURED &&
      !build_secured_credential(identity))
    return -1;

  // 9. Colour matching method.
  identity->matching = nullptr;
  // The same bit stops image_settings_evaluate from filling rgb_matching. Without it, or with an
  // unknown method, the pointer stays null and no attribute is sent.
  if ((params.model_method2 & kMm2MatchingAttr) != 0)
    if (const MatchingRow *row = find_row(kMatching, option_value(opts, "QXMatchingMethod")))
      identity->matching = row->text;

  // 10. High black density.
  identity->black_density.reset();
  if (const DensityRow *row = find_row(kBlackDensity, option_value(opts, "QXHighBlackDensity")))
    identity->black_density = row->bytes;
  return 0;
}

}  // namespace telv::module
