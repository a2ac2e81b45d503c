// Module client: creation and destruction, attribute transfers, output start
// and end, page changes, and the error line writer.
#include "driver/client.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/channel.h"
#include "driver/client-private.h"

namespace telv {

int command_roundtrip(const qxpk *client, int id, const void *payload, int len) {
  qxprocChannel ch = channel_of(client);
  if (qxprocWriteCommand(&ch, id, payload, len) != 0) return -1;
  return qxprocCheckResponse(&ch, id, nullptr, nullptr);
}

int send_attributes(qxpk *client, int id, const char *attrs) {
  if (client == nullptr || attrs == nullptr) return -1;
  if (client->mode == 0) return parse_option(&client->options, attrs) < 0 ? -1 : 0;
  // The text travels with its terminating zero; a signed 16-bit length
  // limits it to 32767 bytes in all.
  std::size_t len = std::strlen(attrs) + 1;
  if (len > QXPROC_MAX_PAYLOAD) return -1;
  return command_roundtrip(client, id, attrs, static_cast<int>(len));
}

void close_and_reap(qxpk *client) {
  // Closing the command pipe also ends a module that never saw Quit.
  for (int *fd : {&client->cmd_fd, &client->res_fd, &client->data_fd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (client->pid > 0) {
    int status = 0;
    while (waitpid(client->pid, &status, 0) < 0 && errno == EINTR) {
    }
    client->pid = 0;
  }
}

namespace {

// Sends what is buffered as one chunk before FlushSendData or EndOutput; the
// buffer is emptied only when the module accepted it.
void flush_buffer_before(qxpk *client) {
  if (client->buffered <= 0) return;
  if (send_chunk(client, client->send_buffer, client->buffered) == 0) client->buffered = 0;
}

// FlushSendData and EndOutput in module mode: buffered data first, then the
// command; `error_text` is printed when the command cannot be written.
int flush_then_command(qxpk *client, int id, const char *error_text) {
  flush_buffer_before(client);
  qxprocChannel ch = channel_of(client);
  if (qxprocWriteCommand(&ch, id, nullptr, 0) != 0) {
    ErrorPrint("%s", error_text);
    return -1;
  }
  return qxprocCheckResponse(&ch, id, nullptr, nullptr);
}

}  // namespace
}  // namespace telv

extern "C" {

// Creates a zero-filled client. The probe decides the mode once: module mode
// starts the module (NULL when that fails), direct mode keeps `output_fd`.
qxpk *qxpkNew(int format, int output_fd) {
  auto *client = static_cast<qxpk *>(std::calloc(1, sizeof(qxpk)));
  if (client == nullptr) return nullptr;
  client->output_fd = output_fd;
  if (qxprocCanExecModule() != 1) return client;  // direct mode

  client->mode = 1;
  if (qxprocCreateProcess(&client->pid, &client->cmd_fd, &client->res_fd, &client->data_fd, format,
                          output_fd) != 0) {
    std::free(client);
    return nullptr;
  }
  return client;
}

// Destroys a client. In direct mode the buffered page data is written first
// (-1 when that fails). In module mode Quit is sent, the pipes are closed and
// the module is waited for; the client is freed even when Quit cannot be
// written (the module is then gone already and only needs reaping), and the
// result is -1 in that case. NULL: nothing, 0.
int qxpkDestroy(qxpk *client) {
  if (client == nullptr) return 0;
  int result = 0;
  if (client->mode == 0 && telv::flush_direct(client) != 0) result = -1;
  if (client->mode == 1) {
    qxprocChannel ch = telv::channel_of(client);
    if (qxprocWriteCommand(&ch, QXPROC_CMD_QUIT, nullptr, 0) != 0) result = -1;
    telv::close_and_reap(client);
  }
  option_list_free(client->options);
  std::free(client);
  return result;
}

// Job, document and page attributes: parsed into the option list in direct
// mode, sent to the module in module mode.
int qxpkSetJobAttr(qxpk *client, const char *attrs) {
  return telv::send_attributes(client, QXPROC_CMD_SET_JOB_ATTR, attrs);
}

int qxpkSetDocAttr(qxpk *client, const char *attrs) {
  return telv::send_attributes(client, QXPROC_CMD_SET_DOC_ATTR, attrs);
}

int qxpkSetPageAttr(qxpk *client, const char *attrs) {
  return telv::send_attributes(client, QXPROC_CMD_SET_PAGE_ATTR, attrs);
}

// Tells the module to start the job output; nothing to do in direct mode.
int qxpkStartOutput(qxpk *client) {
  if (client == nullptr) return -1;
  if (client->mode == 0) return 0;
  return telv::command_roundtrip(client, QXPROC_CMD_START_OUTPUT, nullptr, 0);
}

// Sends buffered page data, then FlushSendData (module mode); writes the
// buffered page data to the output (direct mode).
int qxpkFlushSendData(qxpk *client) {
  if (client == nullptr) return -1;
  if (client->mode == 0) return telv::flush_direct(client);
  return telv::flush_then_command(client, QXPROC_CMD_FLUSH_SEND_DATA,
                                  "qxpklib -->qxpkFlushSendData\n");
}

// Sends buffered page data, then EndOutput (module mode); writes the
// buffered page data to the output (direct mode).
int qxpkEndOutput(qxpk *client) {
  if (client == nullptr) return -1;
  if (client->mode == 0) return telv::flush_direct(client);
  return telv::flush_then_command(client, QXPROC_CMD_END_OUTPUT, "qxpklib -->qxpkEndOutput\n");
}

// Marks a new page. Buffered data goes out first; in module mode a failed
// chunk stops the call before NextPage is sent.
int qxpkNextPage(qxpk *client) {
  if (client == nullptr) return -1;
  if (client->mode == 0) {
    client->page_count++;
    return telv::flush_direct(client);
  }
  if (client->buffered > 0) {
    if (telv::send_chunk(client, client->send_buffer, client->buffered) != 0) return -1;
    client->buffered = 0;
  }
  qxprocChannel ch = telv::channel_of(client);
  if (qxprocWriteCommand(&ch, QXPROC_CMD_NEXT_PAGE, nullptr, 0) != 0) {
    ErrorPrint("%s", "qxpklib -->qxpkNextPage\n");
    return -1;
  }
  return qxprocCheckResponse(&ch, QXPROC_CMD_NEXT_PAGE, nullptr, nullptr);
}

}  // extern "C"
