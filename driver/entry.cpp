// Entry points of the driver: the OPVP 1.0 and 0.2 opens, close, the SIGTERM
// helper and the debug hooks.
#include <cstdlib>

#include "driver/context.h"

namespace {

// Steps shared by both opens: a context for the descriptor, its forms and
// flags, the initial graphics state and the module client.
int OpenContext(int fd, int api_version) {
  PrinterContext *ctx = CreatePrinterContext(fd);
  if (ctx == nullptr) return -1;
  ctx->api_version = api_version;
  ctx->default_form = FormParam{2, 0, 0, 0, 0, 600, 1, 0, 0, 0, 0};
  ctx->printer_form = ctx->default_form;
  ctx->job_form = ctx->doc_form = ctx->page_form = ctx->default_form;
  ctx->job_open = ctx->doc_open = ctx->page_open = 0;
  ctx->path_open = ctx->image_open = 0;
  ctx->current_x = ctx->current_y = 0;
  ctx->org_paper = -1;
  InitializeGraphicsState(&ctx->gs);
  ctx->client = qxpkNew(0, fd);
  if (ctx->client == nullptr) {
    // A context without a client cannot do anything; it leaves the registry
    // so that the descriptor can be opened again.
    DeletePrinterContext(ctx->id);
    SetErrorCode(TELV_ERR_STATE);
    return -1;
  }
  return ctx->id;
}

int CloseContext(int id) {
  PrinterContext *ctx = GetPrinterContext(id);
  if (ctx == nullptr) return -1;
  if (ctx->client != nullptr) qxpkDestroy(ctx->client);
  ctx->client = nullptr;
  DeletePrinterContext(id);
  return 0;
}

}  // namespace

extern "C" {

void dbgMessage(const char *, ...) {}
void DebugPrint(const char *, ...) {}

int opvpOpenPrinter(int output_fd, const unsigned char *model, const int api_version[2],
                    OpvpProcs10 **procs) {
  dbgMessage("vdapi : %s for Ver 1.0 path id.=%d, modelname=%s, apiVersion = %d.%d\n", __func__,
             output_fd, model != nullptr ? reinterpret_cast<const char *>(model) : "",
             api_version != nullptr ? api_version[0] : 0,
             api_version != nullptr ? api_version[1] : 0);
  if (procs == nullptr) {
    SetErrorCode(TELV_ERR_PARAM);
    return -1;
  }
  int id = OpenContext(output_fd, 1);
  if (id < 0) return -1;
  *procs = const_cast<OpvpProcs10 *>(&api_proc_table);
  return id;
}

int OpenPrinter(int output_fd, const char *model, int *slots, OpvpProcs02 **procs) {
  dbgMessage("vdapi : %s for Ver 0.2 path id. = %d, modelname = %s\n", __func__, output_fd,
             model != nullptr ? model : "");
  if (procs == nullptr || slots == nullptr) {
    SetErrorCode(TELV_ERR_PARAM);
    return -1;
  }
  int id = OpenContext(output_fd, 0);
  if (id < 0) return -1;
  *procs = const_cast<OpvpProcs02 *>(&API_Table);
  *slots = OPVP_PROCS02_SLOTS;
  return id;
}

int opvpClosePrinter(int id) {
  dbgMessage("vdapi : %s\n", __func__);
  return CloseContext(id);
}

int ClosePrinter(int id) {
  dbgMessage("vdapi : %s\n", __func__);
  return CloseContext(id);
}

void sigtermHandler(void) {
  for (PrinterContext *p = g_printerlist; p != nullptr; p = p->next) {
    if (p->client != nullptr) qxpkDestroy(p->client);
    p->client = nullptr;
  }
  std::exit(0);
}

}  // extern "C"
