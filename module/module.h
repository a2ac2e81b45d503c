// The module object (qxpkmod): the option store, the job parameter block and
// the page data buffer, with the command handlers that work on them.
#ifndef TELV_MODULE_MODULE_H
#define TELV_MODULE_MODULE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/option-list.h"
#include "module/job-params.h"
#include "module/out-chain.h"

namespace telv::module {

constexpr int kDataBufferSize = 65536;

// The nine page information texts answered to GetPageInfo.
struct PageInfo {
  std::string page_name, page_orient, resolution, color_mode, media_type, toner_save, bind_edge,
      bind_edge_shift, duplex;
};

struct Module {
  Module(int format_value, int output) : format(format_value), output_fd(output) {}
  ~Module();
  Module(const Module &) = delete;
  Module &operator=(const Module &) = delete;

  int format;
  int output_fd;
  option_list *options = nullptr;
  std::array<uint8_t, kDataBufferSize> data_buffer{};
  int buffered = 0;
  int16_t new_page = 0;
  job_params params{};
  int option_log_fd = -1;  // the option-list log, kept open once created
};

// Creates the module object; nothing when memory runs out (after printing
// the message of the module).
std::unique_ptr<Module> qxpkmodNew(int format, int output_fd);

// Command handlers. Each returns 0 or -1 as the channel response carries it.
int set_attributes(Module &module, const char *text);  // SetJobAttr, SetDocAttr
int set_page_attributes(Module &module, const char *text);
int start_output(Module &module);
int end_output(Module &module);
int send_data(Module &module, const uint8_t *data, size_t len);
int flush_send_data(Module &module);
int next_page(Module &module);
int get_page_info(const Module &module, PageInfo *info);

// The GetPageInfo answer text "page_name=...;...;duplex=...;".
std::string page_info_text(const PageInfo &info);

// Writes one unit (header part, data packet or footer) to the output, the
// collation file and the debug copy, in this order, unless output is
// disabled. Returns the result of writing to the output (0 when disabled).
long write_unit(const Module &module, const OutChain &unit);

// Closes the collation file (which has no name), if one is open.
void close_collation_file(Module &module);

}  // namespace telv::module

#endif
