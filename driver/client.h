/*
 * Module client: hides whether a job module process runs behind the driver.
 *
 * In module mode attribute strings, page-information queries, output start
 * and end, page changes and page data go to the job module over the channel;
 * in direct mode the client keeps the attributes in an option list, answers
 * page-information queries from it and writes page data straight to the
 * output descriptor. All functions are exported with C linkage.
 */
#ifndef TELV_DRIVER_CLIENT_H
#define TELV_DRIVER_CLIENT_H

#include "common/export.h"
#include "common/option-list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QXPK_SEND_BUFFER_SIZE 4096
#define QXPK_PAGEINFO_FIELD 64

/* Page information: nine texts of at most 63 characters, always terminated. */
typedef struct PageInfo {
  char page_name[QXPK_PAGEINFO_FIELD];
  char page_orient[QXPK_PAGEINFO_FIELD];
  char resolution[QXPK_PAGEINFO_FIELD];
  char color_mode[QXPK_PAGEINFO_FIELD];
  char media_type[QXPK_PAGEINFO_FIELD];
  char toner_save[QXPK_PAGEINFO_FIELD];
  char bind_edge[QXPK_PAGEINFO_FIELD];
  char bind_edge_shift[QXPK_PAGEINFO_FIELD];
  char duplex[QXPK_PAGEINFO_FIELD];
} PageInfo;

/* The module client record (zero-filled at creation). */
typedef struct qxpk {
  int mode;             /* 1 module mode, 0 direct mode */
  option_list *options; /* direct mode: every attribute received so far */
  int output_fd;        /* direct mode: where page data is written */
  int page_count;       /* direct mode: incremented by each NextPage */
  int pid;              /* module mode: process id of the module */
  int cmd_fd;           /* module mode: write end of the command pipe */
  int res_fd;           /* module mode: read end of the response pipe */
  int data_fd;          /* module mode: write end of the data pipe */
  unsigned char send_buffer[QXPK_SEND_BUFFER_SIZE]; /* page data not yet sent */
  int buffered; /* bytes held in send_buffer, always below 4096 */
} qxpk;

/* Creates a client; module mode when the module program can be run. NULL
 * when the module cannot be started or memory runs out. */
TELV_EXPORT qxpk *qxpkNew(int format, int output_fd);
/* Sends Quit and waits for the module (module mode); frees the client. */
TELV_EXPORT int qxpkDestroy(qxpk *client);

TELV_EXPORT int qxpkSetJobAttr(qxpk *client, const char *attrs);
TELV_EXPORT int qxpkSetDocAttr(qxpk *client, const char *attrs);
TELV_EXPORT int qxpkSetPageAttr(qxpk *client, const char *attrs);
TELV_EXPORT int qxpkStartOutput(qxpk *client);
/* Queues page data; in module mode sent in chunks of 4096 bytes. */
TELV_EXPORT int qxpkSendData(qxpk *client, const void *bytes, int len);
TELV_EXPORT int qxpkFlushSendData(qxpk *client);
TELV_EXPORT int qxpkEndOutput(qxpk *client);
TELV_EXPORT int qxpkNextPage(qxpk *client);
/* Fills *info with the page information (module answer or direct defaults). */
TELV_EXPORT int qxpkGetPageInfo(qxpk *client, PageInfo *info);

/* Bidirectional client, always in module mode. */
TELV_EXPORT qxpk *qxpkbidiNew(int format, int output_fd, const char *option_list_text);
TELV_EXPORT int qxpkBidiStart(qxpk *client, int value);
TELV_EXPORT int qxpkBidiCmdCtrl(qxpk *client, int value);
TELV_EXPORT int qxpkBidiDestroy(qxpk *client);

/* Writes "ERROR: ", the formatted text and a newline to stderr. */
TELV_EXPORT void ErrorPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif

#endif
