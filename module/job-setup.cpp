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

// Opens the collation file "qxpkmod_<pid>" (read-write, owner only).
void open_collation_file(Module &module) {
  close_collation_file(module);
  char name[64];
  std::snprintf(name, sizeof name, "qxpkmod_%d", static_cast<int>(::getpid()));
  std::string path;
  int fd = create_temp_file(name, O_RDWR, 0600, &path);
  module.params.collate_fd = fd;
  if (fd >= 0) module.collate_path = path;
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

void setup_job_params(Module &module) {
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
      open_collation_file(module);
    } else {
      close_collation_file(module);
    }
  }

  if (params.debug_fd > 0) ::close(params.debug_fd);
  params.debug_fd = 0;
  if (option_value(options, "QX_Qxpkmodule_DebugMode")) open_debug_copy(module);
}

}  // namespace telv::module
