// The job section builder and the entry points of the job identity
// evaluation.
#include "module/section-job.h"

#include <cstdio>

#include "module/account.h"
#include "module/job-identity.h"
#include "module/packet.h"
#include "module/section-builder.h"

namespace telv::module {

namespace {

constexpr uint8_t kJobKindNormal = 4;
constexpr uint8_t kExecPrint = 1;

}  // namespace

// Without a job user there is nothing to look up: no accounting, and the
// headers say "no department".
// The account lookups run with raised privileges, which are dropped for good
// afterwards. A module that cannot drop them ends the job: nothing more is
// written, and the job identity fails.
void lookup_job_accounts(const option_list *options, job_params &params) {
  account_lookups(options, &params);
}

int evaluate_job_section(const option_list *options, const job_params &params,
                         JobSection &section) {
  if (params.output_disabled != 0) return -1;
  JobIdentity identity;
  if (job_identity_evaluate(options, params, &identity) != 0) return -1;
  job_identity_section(identity, params, &section);
  return 0;
}

void job_section_defaults(const job_params &params, JobSection &section) {
  section = JobSection{};
  section.exec_code = kExecPrint;
  section.box_word = 0;
  section.simple_attrs.push_back({13, {kJobKindNormal}});
  section.list_attrs.push_back({240, {kExecPrint}});
  section.list_attrs.push_back({13, {kJobKindNormal}});
  // Devices that exempt black-and-white jobs from accounting expect the flag
  // in every job; a job without the exemption sends 0.
  if ((params.model_method & 0x100) != 0) section.list_attrs.push_back({2287, {0}});
}

std::optional<OutChain> build_job_section(const JobSection &section, const job_params &params) {
  OutChain chain;
  if ((params.model_method & 0x4) != 0) {
    Bytes list;
    put_u16(list, static_cast<uint32_t>(section.list_attrs.size()));
    for (const Attribute &attr : section.list_attrs) put_list_attribute(list, attr);
    uint8_t flags = cs_job_account_active(params) ? kFlagCsAccount : 0;
    if (!add_packet(chain, kJobAttrList, flags, list, params)) return std::nullopt;
  } else {
    Bytes start;
    put_u32(start, 0);
    put_u8(start, section.exec_code);
    put_u32(start, section.box_word);
    put_u32(start, 0);
    if (!add_packet(chain, kJobStart, 0, start, params)) return std::nullopt;
    for (const Attribute &attr : section.simple_attrs) add_attribute(chain, kJobAttr, attr, params);
  }
  for (const Attribute &attr : section.trailing_attrs) add_attribute(chain, kJobAttr, attr, params);
  return chain;
}

}  // namespace telv::module
