// The job parameter setup of StartOutput: capability bits, accounting, the
// collation file and the debug copy.
#include "module/job-setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "module/option-store.h"
#include "module/section-job.h"
#include "module/temp-file.h"

namespace telv::module {

namespace {

constexpr int32_t kModel2Collates = 0x80;  // model_method2 bit 7: module-side collation

// Opens the collation file: a file without a name, so that nobody can
// plant, read or replace it. False when it cannot be had.
bool open_collation_file(Module &module) {
  close_collation_file(module);
  module.params.collate_fd = create_anonymous_temp_file();
  return module.params.collate_fd >= 0;
}

// Opens the debug copy "qxpkmodule_debug_<local time>.prn" (write-only for
// the owner, so that other users cannot read the job).
void open_debug_copy(Module &module) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[96];
  std::snprintf(name, sizeof name, "qxpkmodule_debug_%04d%02d%02d%02d%02d%02d.prn",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec);
  int fd = create_temp_file(name, O_WRONLY, 0200, nullptr);
  if (fd == 0) {
    // Descriptor 0 means "no debug copy" in the parameter block.
    ::close(fd);
    fd = -1;
  }
  module.params.debug_fd = fd > 0 ? fd : 0;
}

bool collate_value_collates(const std::string &value) {
  return equals_nocase(value, "True") || equals_nocase(value, "StapleCollate") ||
         equals_nocase(value, "EcoStapleCollate");
}

}  // namespace

int setup_job_params(Module &module) {
  const option_list *options = module.options;
  job_params &params = module.params;
  params.model_method = static_cast<int32_t>(option_decimal(options, "QXModelMethod", 0));
  params.model_method2 = static_cast<int32_t>(option_decimal(options, "QXModelMethod2", 0));
  params.execute_method = static_cast<int32_t>(option_decimal(options, "QXExecuteMethod", 0));
  params.cs_job_account = option_is(options, "QXUseCSModeJobAccount", "Mode2") ? 1 : 0;
  params.cs_secured = option_is(options, "QXUseCSModeSecured", "Mode2") ? 1 : 0;

  lookup_job_accounts(options, params);

  auto copies = option_value(options, "QXCopies");
  auto collate = option_value(options, "Collate");
  if (copies && decimal_value(*copies) > 1 && collate) {
    if (collate_value_collates(*collate) && (params.model_method2 & kModel2Collates) != 0) {
      // The module makes the copies from this file; without it the job
      // would come out once, so it fails instead.
      if (!open_collation_file(module)) {
        std::fputs("DEBUG:StartOutput  cannot create the collation file\n", stderr);
        return -1;
      }
    } else {
      close_collation_file(module);
    }
  }

  if (params.debug_fd > 0) ::close(params.debug_fd);
  params.debug_fd = 0;
  if (option_value(options, "QX_Qxpkmodule_DebugMode")) open_debug_copy(module);
  return 0;
}

}  // namespace telv::module
