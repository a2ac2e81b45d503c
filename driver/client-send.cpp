// Page data: written straight to the output in direct mode, sent to the
// module in chunks of exactly 4096 bytes in module mode (only the last chunk
// before FlushSendData, EndOutput or NextPage may be shorter).
#include <cstdio>
#include <cstring>

#include "driver/channel-private.h"
#include "driver/channel.h"
#include "driver/client-private.h"

namespace telv {

int send_chunk(const qxpk *client, const unsigned char *bytes, int len) {
  char count[16];
  int n = std::snprintf(count, sizeof count, "%d", len);
  qxprocChannel ch = channel_of(client);
  // The count text travels with its terminating zero.
  if (qxprocWriteCommand(&ch, QXPROC_CMD_SEND_DATA, count, n + 1) != 0) return -1;
  if (qxprocWriteData(ch.data_fd, bytes, len) != 0) return -1;
  // The module answers with the status of the previous chunk, so a failure
  // inside the module shows one chunk late.
  return qxprocCheckResponse(&ch, QXPROC_CMD_SEND_DATA, nullptr, nullptr);
}

}  // namespace telv

extern "C" {

// Queues `len` bytes of page data. Direct mode: writes them all to the
// output descriptor. Module mode: fills the send buffer and sends every full
// 4096-byte chunk. Returns 0, or -1 when a write or a chunk fails.
int qxpkSendData(qxpk *client, const void *bytes, int len) {
  if (client == nullptr || len < 0 || (len > 0 && bytes == nullptr)) return -1;
  if (len == 0) return 0;
  const auto *data = static_cast<const unsigned char *>(bytes);
  if (client->mode == 0)
    return telv::write_all(client->output_fd, data, static_cast<std::size_t>(len));

  if (len < QXPK_SEND_BUFFER_SIZE - client->buffered) {
    std::memcpy(client->send_buffer + client->buffered, data, static_cast<std::size_t>(len));
    client->buffered += len;
    return 0;
  }
  if (client->buffered > 0) {
    if (telv::send_chunk(client, client->send_buffer, client->buffered) != 0) return -1;
    client->buffered = 0;
  }
  while (len >= QXPK_SEND_BUFFER_SIZE) {
    std::memcpy(client->send_buffer, data, QXPK_SEND_BUFFER_SIZE);
    if (telv::send_chunk(client, client->send_buffer, QXPK_SEND_BUFFER_SIZE) != 0) return -1;
    data += QXPK_SEND_BUFFER_SIZE;
    len -= QXPK_SEND_BUFFER_SIZE;
  }
  std::memcpy(client->send_buffer, data, static_cast<std::size_t>(len));
  client->buffered = len;
  return 0;
}

}  // extern "C"
