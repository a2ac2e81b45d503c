// The job identity: how the job is executed, the document and user names in
// the printer's character set, the job note, the accounting and secured-print
// credentials, and the job section content built from them.
#ifndef TELV_MODULE_JOB_IDENTITY_H
#define TELV_MODULE_JOB_IDENTITY_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/option-list.h"
#include "module/attribute.h"
#include "module/charset.h"
#include "module/job-params.h"
#include "module/section-job.h"

namespace telv::module {

// Job kinds of attribute 13.
enum : uint8_t { JOB_KIND_NORMAL = 4, JOB_KIND_SECURED = 6 };

// Kinds of the accounting credential.
enum : uint8_t { CREDENTIAL_NONE = 1, CREDENTIAL_DEPARTMENT = 2, CREDENTIAL_USER_AUTH = 3 };

// Accounting credential of the list form (attribute 353).
struct AccountCredential {
  uint8_t kind = CREDENTIAL_NONE;
  uint32_t department = 0;
  std::vector<uint8_t> salt;    // 8 bytes, empty for kind 1
  std::vector<uint8_t> digest;  // 32 bytes, empty for kind 1
};

// Secured-print credential of the list form (attribute 2438).
struct SecuredCredential {
  std::string pin_digits;  // the PIN as a number, without leading zeros
  std::vector<uint8_t> salt;
  std::vector<uint8_t> digest;
};

struct JobIdentity {
  ConvertedText doc_name;
  ConvertedText user_name;
  std::string pin;  // at most 7 characters
  uint8_t job_kind = JOB_KIND_NORMAL;
  uint8_t exec_code = 1;
  uint8_t hold_flag = 3;
  uint32_t hold_word = 0;
  uint32_t box_word = 0;
  std::vector<uint16_t> box_numbers;  // 0 or 1 entries
  uint8_t bw_exempt = 0;
  ConvertedText job_note;
  ConvertedText job_details;
  std::optional<AccountCredential> account_credential;
  std::optional<SecuredCredential> secured_credential;
  const char *matching = nullptr;                       // text of attribute 11918
  std::optional<std::array<uint8_t, 2>> black_density;  // bytes of attribute 2487

  ~JobIdentity();
};

// Fills `identity` from the option store and the job parameter block (after
// the account lookups). The locale (LC_CTYPE, else LANG) chooses how names
// are converted. Returns 0, or -1 when the job cannot be identified: a
// secured job without user or PIN, or a credential that cannot be built.
int job_identity_evaluate(const option_list *opts, const job_params &params, JobIdentity *identity);

// Computes the job section from a job identity: the JOB_START values and
// the attributes of the form that bit 2 of model_method selects (simple:
// simple_attrs; list: list_attrs), then the trailing JOB_ATTR attributes.
void job_identity_section(const JobIdentity &identity, const job_params &params,
                          JobSection *section);

}  // namespace telv::module

#endif
