// Registry of printer contexts and the error variables shared by every
// operation of the driver.
#include "driver/context.h"

#include <memory>
#include <new>

#include "driver/image.h"

extern "C" {

TELV_EXPORT int opvpErrorNo = 0;
TELV_EXPORT int errorno = 0;
TELV_EXPORT PrinterContext *g_printerlist = nullptr;

void SetErrorCode(int code) {
  opvpErrorNo = code;
  errorno = code;
}

// Makes a zero-filled context for fd with the next id (one more than the
// largest id in the registry) and appends it to the registry.
PrinterContext *CreatePrinterContext(int fd) {
  int max_id = 0;
  PrinterContext **tail = &g_printerlist;
  for (PrinterContext *p = g_printerlist; p != nullptr; p = p->next) {
    if (p->output_fd == fd) {
      SetErrorCode(TELV_ERR_STATE);
      return nullptr;
    }
    if (p->id > max_id) max_id = p->id;
    tail = &p->next;
  }
  std::unique_ptr<PrinterContext> ctx(new (std::nothrow) PrinterContext{});
  if (!ctx) {
    SetErrorCode(TELV_ERR_NOMEM);
    return nullptr;
  }
  ctx->id = max_id + 1;
  ctx->output_fd = fd;
  *tail = ctx.get();
  return ctx.release();
}

PrinterContext *GetPrinterContext(int id) {
  for (PrinterContext *p = g_printerlist; p != nullptr; p = p->next) {
    if (p->id == id) return p;
  }
  SetErrorCode(TELV_ERR_CONTEXT);
  return nullptr;
}

GraphicsState *GetGraphicsState(int id) {
  PrinterContext *ctx = GetPrinterContext(id);
  return ctx != nullptr ? &ctx->gs : nullptr;
}

int DeletePrinterContext(int id) {
  for (PrinterContext **link = &g_printerlist; *link != nullptr; link = &(*link)->next) {
    if ((*link)->id != id) continue;
    std::unique_ptr<PrinterContext> ctx(*link);
    *link = ctx->next;
    while (ctx->saved_states != nullptr) {
      std::unique_ptr<SavedState> top(ctx->saved_states);
      ctx->saved_states = top->next;
      CleanGraphicsState(&top->gs);
    }
    CleanGraphicsState(&ctx->gs);
    telv::ForgetBackground(id);
    telv::ForgetStream(id);
    return 1;
  }
  SetErrorCode(TELV_ERR_CONTEXT);
  return 0;
}

}  // extern "C"
