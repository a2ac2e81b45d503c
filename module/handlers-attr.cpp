// SetJobAttr, SetDocAttr and SetPageAttr: attribute strings into the option
// store, and the option-list log of debug mode.
#include <fcntl.h>
#include <unistd.h>

#include "module/attr-parser.h"
#include "module/module.h"
#include "module/option-store.h"
#include "module/temp-file.h"

namespace telv::module {

namespace {

constexpr const char *kDebugModeKey = "QX_Qxpkmodule_DebugMode";
constexpr const char *kOptionLogName = "qxpkmoduler_debug_optionlist.log";

// Writes the latest attribute string, credentials masked, to the option-list
// log. The log is created once per module; later strings replace its content.
void write_option_log(Module &module, const char *text, const std::vector<TextRange> &secrets) {
  if (module.option_log_fd <= 0) {
    int fd = create_temp_file(kOptionLogName, O_WRONLY, 0200, nullptr);
    if (fd <= 0) {
      if (fd == 0) ::close(fd);
      return;
    }
    module.option_log_fd = fd;
  }
  std::string masked = mask_ranges(text, secrets);
  if (::ftruncate(module.option_log_fd, 0) != 0) return;
  ::lseek(module.option_log_fd, 0, SEEK_SET);
  write_all(module.option_log_fd, masked.data(), masked.size());
}

}  // namespace

int set_attributes(Module &module, const char *text) {
  if (text == nullptr) return -1;
  std::vector<TextRange> secrets;
  if (parse_module_attributes(&module.options, text, &secrets) < 0) return -1;
  if (option_value(module.options, kDebugModeKey)) write_option_log(module, text, secrets);
  return 0;
}

int set_page_attributes(Module &module, const char *text) {
  int result = set_attributes(module, text);
  if (result == 0 && module.new_page != 0) module.new_page = 0;
  return result;
}

}  // namespace telv::module
