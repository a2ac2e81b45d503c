// The module object.
#include "module/module.h"

#include <unistd.h>

#include <cstdio>
#include <new>

namespace telv::module {

std::unique_ptr<Module> qxpkmodNew(int format, int output_fd) {
  std::unique_ptr<Module> module(new (std::nothrow) Module(format, output_fd));
  if (!module) {
    std::fputs("DEBUG: qxpkmodNew malloc error \n", stderr);
    return nullptr;
  }
  module->params.collate_fd = -1;
  return module;
}

Module::~Module() {
  option_list_free(options);
  close_collation_file(*this);
  if (option_log_fd > 0) ::close(option_log_fd);
  // The debug copy stays on disk as far as it was written.
  if (params.debug_fd > 0) ::close(params.debug_fd);
}

void close_collation_file(Module &module) {
  if (module.params.collate_fd < 0) return;
  ::close(module.params.collate_fd);
  module.params.collate_fd = -1;
}

}  // namespace telv::module
