// Internal helpers of the module client shared by its source files.
#ifndef TELV_DRIVER_CLIENT_PRIVATE_H
#define TELV_DRIVER_CLIENT_PRIVATE_H

#include "driver/channel.h"
#include "driver/client.h"

namespace telv {

// The channel descriptors of a client in module mode.
inline qxprocChannel channel_of(const qxpk *client) {
  return qxprocChannel{client->cmd_fd, client->res_fd, client->data_fd};
}

// Writes command `id` with its payload and reads its response. Returns -1
// when the write fails, else the response's result (-1 for a broken channel).
int command_roundtrip(const qxpk *client, int id, const void *payload, int len);

// Sends `len` bytes of page data as one chunk: SendData with the decimal
// count, the bytes on the data pipe, then SendData's response. Returns the
// response's result, or -1 when a write fails.
int send_chunk(qxpk *client, const unsigned char *bytes, int len);

// Direct mode: writes what is buffered to the output descriptor and empties
// the buffer. 0, or -1 when the write fails.
int flush_direct(qxpk *client);

// Sends an attribute text (with its terminating zero) as command `id`, or
// parses it into the option list in direct mode. 0 or -1 as the client's
// attribute operations return.
int send_attributes(qxpk *client, int id, const char *attrs);

// Closes the channel descriptors and waits for the process to end.
void close_and_reap(qxpk *client);

}  // namespace telv

#endif
