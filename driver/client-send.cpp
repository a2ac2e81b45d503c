// Page data: written to the output in direct mode (gathered into writes of
// 4096 bytes), sent to the module in chunks of exactly 4096 bytes in module mode (only the last
// chunk before FlushSendData, EndOutput or NextPage may be shorter).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "driver/channel-private.h"
#include "driver/channel.h"
#include "driver/client-private.h"

namespace telv {

int send_chunk(qxpk *client, const unsigned char *bytes, int len) {
  // A data pipe closed after a failed chunk: the channel is out of step.
  if (client->data_fd < 0) return -1;
  char count[16];
  int n = std::snprintf(count, sizeof count, "%d", len);
  qxprocChannel ch = channel_of(client);
  // The count text travels with its terminating zero.
  if (qxprocWriteCommand(&ch, QXPROC_CMD_SEND_DATA, count, n + 1) != 0) return -1;
  if (qxprocWriteData(ch.data_fd, bytes, len) != 0) {
    // The module still waits for the rest of the announced bytes. Closing
    // the data pipe ends that wait (it reads the end of the data), so later
    // commands fail instead of both sides waiting for each other.
    ::close(client->data_fd);
    client->data_fd = -1;
    return -1;
  }
  // The module answers with the status of the previous chunk, so a failure
  // inside the module shows one chunk late.
  return qxprocCheckResponse(&ch, QXPROC_CMD_SEND_DATA, nullptr, nullptr);
}

int flush_direct(qxpk *client) {
  if (client->buffered <= 0) return 0;
  int result =
      write_all(client->output_fd, client->send_buffer, static_cast<std::size_t>(client->buffered));
  // Bytes that could not be written are dropped: the output is broken
  // anyway, and writing them later would put them out of order.
  client->buffered = 0;
  return result;
}

namespace {

// Direct mode, for a piece that does not fit behind what is buffered (small
// pieces, most commands being a few dozen bytes, gather in the send buffer):
// a large piece goes out at once together with what was buffered, a smaller
// one after a flush starts the buffer again. The bytes and their order on the
// output are the same as with one write per piece.
int send_direct(qxpk *client, const unsigned char *data, int len) {
  if (len >= QXPK_SEND_BUFFER_SIZE) {
    // What was buffered and the large piece go out in one system call.
    int result =
        write_all2(client->output_fd, client->send_buffer,
                   static_cast<std::size_t>(client->buffered), data, static_cast<std::size_t>(len));
    client->buffered = 0;
    return result;
  }
  if (flush_direct(client) != 0) return -1;
  std::memcpy(client->send_buffer, data, static_cast<std::size_t>(len));
  client->buffered = len;
  return 0;
}

}  // namespace
}  // namespace telv

extern "C" {

// Queues `len` bytes of page data. Direct mode: gathers them in the send
// buffer and writes to the output descriptor when it is full (the rest goes
// out at FlushSendData, NextPage, EndOutput or destruction). Module mode:
// fills the send buffer and sends every full 4096-byte chunk. Returns 0, or
// -1 when a write or a chunk fails.
int qxpkSendData(qxpk *client, const void *bytes, int len) {
  if (client == nullptr || len < 0 || (len > 0 && bytes == nullptr)) return -1;
  if (len == 0) return 0;
  const auto *data = static_cast<const unsigned char *>(bytes);
  if (client->mode == 0 && client->output_fd < 0) return -1;
  // Both modes gather what fits behind the buffered bytes.
  if (len < QXPK_SEND_BUFFER_SIZE - client->buffered) {
    std::memcpy(client->send_buffer + client->buffered, data, static_cast<std::size_t>(len));
    client->buffered += len;
    return 0;
  }
  if (client->mode == 0) return telv::send_direct(client, data, len);
  // One SIGPIPE block for all the chunks of this call instead of one per
  // write.
  telv::SigpipeBlock no_sigpipe;
  if (client->buffered > 0) {
    if (telv::send_chunk(client, client->send_buffer, client->buffered) != 0) return -1;
    client->buffered = 0;
  }
  while (len >= QXPK_SEND_BUFFER_SIZE) {
    // Full chunks go out straight from the caller's bytes.
    if (telv::send_chunk(client, data, QXPK_SEND_BUFFER_SIZE) != 0) return -1;
    data += QXPK_SEND_BUFFER_SIZE;
    len -= QXPK_SEND_BUFFER_SIZE;
  }
  std::memcpy(client->send_buffer, data, static_cast<std::size_t>(len));
  client->buffered = len;
  return 0;
}

}  // extern "C"
