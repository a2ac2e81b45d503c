// Bidirectional client: the module client record, always in module mode,
// connected to the bidirectional program.
#include <cstdlib>

#include "driver/channel.h"
#include "driver/client-private.h"

extern "C" {

// Starts the bidirectional program with `option_list_text` on its command
// line. NULL when it cannot be started or memory runs out.
qxpk *qxpkbidiNew(int format, int output_fd, const char *option_list_text) {
  auto *client = static_cast<qxpk *>(std::calloc(1, sizeof(qxpk)));
  if (client == nullptr) return nullptr;
  client->mode = 1;
  client->output_fd = output_fd;
  if (qxprocCreateProcess_BIDI(&client->pid, &client->cmd_fd, &client->res_fd, &client->data_fd,
                               format, output_fd, option_list_text) != 0) {
    std::free(client);
    return nullptr;
  }
  return client;
}

// BidiStart with the 4 bytes of `value` (host byte order) as payload.
int qxpkBidiStart(qxpk *client, int value) {
  if (client == nullptr || client->mode != 1) return -1;
  return telv::command_roundtrip(client, QXPROC_CMD_BIDI_START, &value, sizeof value);
}

// BidiCmdCtrl with the 4 bytes of `value` (host byte order) as payload.
int qxpkBidiCmdCtrl(qxpk *client, int value) {
  if (client == nullptr || client->mode != 1) return -1;
  return telv::command_roundtrip(client, QXPROC_CMD_BIDI_CMD_CTRL, &value, sizeof value);
}

// Sends Quit with 4 zero bytes, closes the pipes, waits for the program and
// frees the client. 0, or -1 when Quit could not be written; nothing for NULL.
int qxpkBidiDestroy(qxpk *client) {
  if (client == nullptr) return 0;
  const int zero = 0;
  qxprocChannel ch = telv::channel_of(client);
  int result = qxprocWriteCommand(&ch, QXPROC_CMD_QUIT, &zero, sizeof zero) == 0 ? 0 : -1;
  telv::close_and_reap(client);
  option_list_free(client->options);
  std::free(client);
  return result;
}

}  // extern "C"
