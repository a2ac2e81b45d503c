// Frames on the module channel: command frames out, response frames in, raw
// page data on the data pipe. Headers are little-endian and built with a
// buftool.
#include "driver/channel.h"

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/buftool.h"
#include "driver/channel-private.h"

namespace {

struct BuftoolFree {
  void operator()(buftool *buf) const { buftool_destroy(buf); }
};
using BuftoolPtr = std::unique_ptr<buftool, BuftoolFree>;

struct MallocFree {
  void operator()(unsigned char *p) const { std::free(p); }
};

}  // namespace

extern "C" {

int qxprocWriteCommand(const qxprocChannel *channel, int id, const void *payload, int len) {
  if (channel == nullptr || len < 0 || len > QXPROC_MAX_PAYLOAD) return -1;
  if (len > 0 && payload == nullptr) return -1;
  BuftoolPtr frame(buftool_new(len + QXPROC_COMMAND_HEADER, 0));
  if (!frame) return -1;
  if (buftool_write_short(frame.get(), id) < 0 || buftool_write_short(frame.get(), len) < 0)
    return -1;
  if (len > 0 && buftool_write(frame.get(), payload, len) < 0) return -1;
  return telv::write_all_nosigpipe(channel->cmd_fd, buftool_data(frame.get()),
                                   static_cast<std::size_t>(buftool_pos(frame.get())));
}

int qxprocWriteData(int data_fd, const void *bytes, int len) {
  if (len < 0 || (len > 0 && bytes == nullptr)) return -1;
  if (len == 0) return 0;
  return telv::write_all_nosigpipe(data_fd, bytes, static_cast<std::size_t>(len));
}

int qxprocCheckResponse(const qxprocChannel *channel, int expected_id, int *out_len,
                        unsigned char **out_payload) {
  if (out_payload != nullptr) *out_payload = nullptr;
  if (out_len != nullptr) *out_len = 0;
  if (channel == nullptr) return -1;

  BuftoolPtr header(buftool_new(QXPROC_RESPONSE_HEADER, 0));
  if (!header) return -1;
  if (telv::read_all(channel->res_fd, buftool_data(header.get()), QXPROC_RESPONSE_HEADER) !=
      QXPROC_RESPONSE_HEADER)
    return -1;
  int16_t id = 0;
  int16_t result = 0;
  int16_t len = 0;
  buftool_read_short(header.get(), &id);
  buftool_read_short(header.get(), &result);
  buftool_read_short(header.get(), &len);

  // A foreign id means the channel is out of step; its payload stays unread.
  if (id != static_cast<int16_t>(expected_id)) return -1;
  // A negative length cannot be honoured: nothing tells how much to skip.
  if (len < 0) return -1;

  if (len > 0) {
    // One spare zero byte lets callers treat a text payload as a C string
    // even when the peer left out its terminator.
    std::unique_ptr<unsigned char, MallocFree> payload(
        static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(len) + 1, 1)));
    if (!payload) return -1;
    long got = telv::read_all(channel->res_fd, payload.get(), static_cast<std::size_t>(len));
    // A payload cut short means the module died while answering: the answer
    // is not trustworthy, whatever its result field says.
    if (got != len) return -1;
    if (out_payload != nullptr) *out_payload = payload.release();
  }
  if (out_len != nullptr) *out_len = len;
  return result;
}

int qxprocTermProcess(int pid) {
  if (pid <= 0) return -1;
  return kill(pid, SIGTERM);
}

}  // extern "C"
