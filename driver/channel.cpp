// Frames on the module channel: command frames out, response frames in, raw
// page data on the data pipe. Headers are little-endian 16-bit fields.
#include "driver/channel.h"

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "common/frame-fields.h"
#include "driver/channel-private.h"

namespace {

struct MallocFree {
  void operator()(unsigned char *p) const { std::free(p); }
};

}  // namespace

extern "C" {

int qxprocWriteCommand(const qxprocChannel *channel, int id, const void *payload, int len) {
  if (channel == nullptr || len < 0 || len > QXPROC_MAX_PAYLOAD) return -1;
  if (len > 0 && payload == nullptr) return -1;
  // Most frames are a header and a short count text: they are built on the
  // stack; only long attribute texts need a buffer of their own.
  unsigned char small[QXPROC_COMMAND_HEADER + 64];
  std::unique_ptr<unsigned char[]> large;
  unsigned char *frame = small;
  if (len > static_cast<int>(sizeof small) - QXPROC_COMMAND_HEADER) {
    // No exception may leave this C entry point: a missing buffer is -1.
    large.reset(
        new (std::nothrow) unsigned char[static_cast<std::size_t>(len) + QXPROC_COMMAND_HEADER]);
    if (!large) return -1;
    frame = large.get();
  }
  telv::put_le16(frame, id);
  telv::put_le16(frame + 2, len);
  if (len > 0) std::memcpy(frame + QXPROC_COMMAND_HEADER, payload, static_cast<std::size_t>(len));
  return telv::write_all_nosigpipe(channel->cmd_fd, frame,
                                   static_cast<std::size_t>(len) + QXPROC_COMMAND_HEADER);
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

  unsigned char header[QXPROC_RESPONSE_HEADER];
  if (telv::read_all(channel->res_fd, header, QXPROC_RESPONSE_HEADER) != QXPROC_RESPONSE_HEADER)
    return -1;
  int16_t id = telv::get_le16(header);
  int16_t result = telv::get_le16(header + 2);
  int16_t len = telv::get_le16(header + 4);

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
