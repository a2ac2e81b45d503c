// The job section: how the job is executed, its names and its credentials,
// as JOB_START or JOB_ATTR_LIST followed by JOB_ATTR packets.
#ifndef TELV_MODULE_SECTION_JOB_H
#define TELV_MODULE_SECTION_JOB_H

#include <cstdint>
#include <optional>

#include "common/option-list.h"
#include "module/attribute.h"
#include "module/job-params.h"
#include "module/out-chain.h"

namespace telv::module {

struct JobSection {
  // JOB_START payload of the simple form.
  uint8_t exec_code = 1;
  uint32_t box_word = 0;
  // Simple form (model_method bit 2 clear): JOB_ATTR packets after JOB_START.
  AttributeList simple_attrs;
  // List form (bit 2 set): the attributes of the JOB_ATTR_LIST packet.
  AttributeList list_attrs;
  // JOB_ATTR packets that follow the head in both forms.
  AttributeList trailing_attrs;
};

// Fills the accounting fields of the job parameter block (dept_id,
// dept_password, account_mode and the credential texts).
void lookup_job_accounts(const option_list *options, job_params &params);

// Fills `section` for the job; -1 when the job cannot be identified (then
// StartOutput fails and nothing is written).
int evaluate_job_section(const option_list *options, const job_params &params, JobSection &section);

// A normal print job without names, mail box or credentials.
void job_section_defaults(const job_params &params, JobSection &section);

// The job chain; nothing when its opening packet cannot be built.
std::optional<OutChain> build_job_section(const JobSection &section, const job_params &params);

}  // namespace telv::module

#endif
