/*
 * Module channel: starts the job module (or the bidirectional program) as a
 * child process and talks to it over three pipes.
 *
 * Commands go to the module on the command pipe as little-endian frames
 * (id, payload length, payload); every command except Quit is answered on the
 * response pipe with (id, result, payload length, payload); page data flows
 * unframed on the data pipe after the SendData command that announces it.
 * All functions are exported with C linkage.
 */
#ifndef TELV_DRIVER_CHANNEL_H
#define TELV_DRIVER_CHANNEL_H

#include "common/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command numbers of the channel (5 and 9 to 15 are unused). */
enum {
  QXPROC_CMD_START_OUTPUT = 1,
  QXPROC_CMD_END_OUTPUT = 2,
  QXPROC_CMD_SET_JOB_ATTR = 3,
  QXPROC_CMD_SET_DOC_ATTR = 4,
  QXPROC_CMD_SET_PAGE_ATTR = 6,
  QXPROC_CMD_SEND_DATA = 7,
  QXPROC_CMD_FLUSH_SEND_DATA = 8,
  QXPROC_CMD_NEXT_PAGE = 16,
  QXPROC_CMD_GET_PAGE_INFO = 17,
  QXPROC_CMD_BIDI_START = 18,
  QXPROC_CMD_BIDI_CMD_CTRL = 19,
  QXPROC_CMD_QUIT = 240
};

/* Frame header sizes and the largest payload a signed 16-bit length holds. */
#define QXPROC_COMMAND_HEADER 4
#define QXPROC_RESPONSE_HEADER 6
#define QXPROC_MAX_PAYLOAD 32767

/* Exit status of the probe's child when the module program cannot be run. */
#define QXPROC_PROBE_MISSING 44

/* The driver's ends of one channel. */
typedef struct qxprocChannel {
  int cmd_fd;  /* write end of the command pipe */
  int res_fd;  /* read end of the response pipe */
  int data_fd; /* write end of the data pipe */
} qxprocChannel;

/* Runs the job module program without arguments to see whether it can be
 * started. Returns 1 when it can, 0 when it cannot, -1 when the probe process
 * cannot be created. The probe child is reaped before the call returns. */
TELV_EXPORT int qxprocCanExecModule(void);

/* Starts the job module with three new pipes and `output_fd` on its command
 * line. Out: *pid, and the driver's pipe ends *cmd_fd, *res_fd, *data_fd
 * (all close-on-exec). Returns 0, or -1 when a pipe, the process or the
 * program cannot be set up (nothing is then left open or running). */
TELV_EXPORT int qxprocCreateProcess(int *pid, int *cmd_fd, int *res_fd, int *data_fd, int format,
                                    int output_fd);

/* As qxprocCreateProcess, starting the bidirectional program with the extra
 * argument "--opt_list=<option_list_text>" (NULL counts as empty). */
TELV_EXPORT int qxprocCreateProcess_BIDI(int *pid, int *cmd_fd, int *res_fd, int *data_fd,
                                         int format, int output_fd, const char *option_list_text);

/* Writes one command frame (id, len, payload) to the channel's command pipe.
 * Returns 0, or -1 for a bad argument, a payload longer than 32767 bytes or
 * a failed write (a closed pipe included; SIGPIPE never reaches the host). */
TELV_EXPORT int qxprocWriteCommand(const qxprocChannel *channel, int id, const void *payload,
                                   int len);

/* Writes `len` raw bytes to the data pipe `data_fd`; 0, or -1 on failure. */
TELV_EXPORT int qxprocWriteData(int data_fd, const void *bytes, int len);

/* Reads one response for command `expected_id`. Out (optional): *out_len the
 * payload length, *out_payload a malloc'ed copy of the payload followed by one
 * extra zero byte (NULL when there is none; the caller frees it). Returns the
 * response's result, or -1 when the pipe fails or ends, the id differs, the
 * length is negative or the payload arrives incomplete. */
TELV_EXPORT int qxprocCheckResponse(const qxprocChannel *channel, int expected_id, int *out_len,
                                    unsigned char **out_payload);

/* Sends SIGTERM to `pid`; -1 for a pid of 0 or less, else kill's result. */
TELV_EXPORT int qxprocTermProcess(int pid);

#ifdef __cplusplus
}
#endif

#endif
