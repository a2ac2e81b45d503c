// SendData, FlushSendData and NextPage: page data through the data buffer
// into PAGE_DATA packets.
#include <cstdlib>
#include <cstring>

#include "module/module.h"
#include "module/option-store.h"
#include "module/packet.h"

namespace telv::module {

namespace {

constexpr int32_t kModelSmallPackets = 0x40000000;  // model_method bit 30: 20 bytes less

// The packet size for page data, from QXMaxSendDataSize (any C base).
int32_t compute_max_send_size(const Module &module) {
  bool smaller = (module.params.model_method & kModelSmallPackets) != 0;
  auto value = option_value(module.options, "QXMaxSendDataSize");
  if (!value) return smaller ? kMaxPageData - 20 : kMaxPageData;
  long size = std::strtol(value->c_str(), nullptr, 0);
  if (size < 1023 || size > kMaxPageData) return smaller ? 4075 : 4095;
  return static_cast<int32_t>(smaller ? size - 20 : size);
}

// Builds a data packet with the more-data flag and writes it everywhere;
// -1 when the packet cannot be built.
int write_data_packet(Module &module, const uint8_t *data, size_t len) {
  auto packet = data_packet(data, len, true, module.params);
  if (!packet) return -1;
  OutChain unit;
  unit.add(std::move(*packet));
  write_unit(module, unit);
  return 0;
}

}  // namespace

int send_data(Module &module, const uint8_t *data, size_t len) {
  if (module.params.max_send_size == 0) module.params.max_send_size = compute_max_send_size(module);
  const size_t max = static_cast<size_t>(module.params.max_send_size);
  if (data == nullptr) len = 0;

  // Full packets go out as soon as the buffer and the chunk fill one; a chunk
  // larger than a packet yields as many packets as needed.
  while (static_cast<size_t>(module.buffered) + len >= max && len > 0) {
    size_t take = max - static_cast<size_t>(module.buffered);
    std::memcpy(module.data_buffer.data() + module.buffered, data, take);
    write_data_packet(module, module.data_buffer.data(), max);
    module.buffered = 0;
    data += take;
    len -= take;
  }
  if (len > 0) {
    std::memcpy(module.data_buffer.data() + module.buffered, data, len);
    module.buffered += static_cast<int>(len);
  }
  return 0;
}

int flush_send_data(Module &module) {
  if (write_data_packet(module, module.data_buffer.data(), static_cast<size_t>(module.buffered)) !=
      0) {
    return -1;
  }
  module.buffered = 0;
  return 0;
}

int next_page(Module &module) {
  module.new_page = 1;
  return 0;
}

}  // namespace telv::module
