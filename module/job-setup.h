// Job parameter setup and the device information block of StartOutput and
// EndOutput.
#ifndef TELV_MODULE_JOB_SETUP_H
#define TELV_MODULE_JOB_SETUP_H

#include <string>
#include <string_view>

#include "module/attribute.h"
#include "module/module.h"

namespace telv::module {

// Fills the job parameter block from the option store, performs the
// account lookups and opens the collation file and the debug copy when the
// job asks for them. -1 when the job needs module-side collation and its
// file cannot be created.
int setup_job_params(Module &module);

// The device information block: attribute 2478 with ten name/value items.
Attribute device_information_block(const option_list *options);

// Helpers of the device information block, exposed for tests.
std::string system_lang_from(std::string_view text);    // "LANG=..." in command output
std::string normalise_language(std::string_view lang);  // en_US.UTF-8 -> en-US
std::string device_name_from(std::string_view nickname);

}  // namespace telv::module

#endif
