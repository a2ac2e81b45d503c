// OPVP job, document and page operations: attribute transfers to the module
// client, a device set-up whenever the form of a page differs from the one
// the device has, page ejects and the job end.
//
// The job's output starts with its first page, not at the job start. A host
// such as Ghostscript describes the job by the paper of its device at the
// moment the job opens, before the document has chosen its size; only the
// page attributes name the paper the pages use. Starting the module's output
// (which writes the envelope header with the job's paper) and the TELV
// initialise command at the first page makes the envelope and the first
// set-up name the first page's paper, and no set-up is written for a form
// that no page uses.
#include "driver/job.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/encoder.h"
#include "driver/op-helpers.h"

using telv::Fail;
using telv::WithContext;

namespace {

constexpr int kAttrBufferSize = 4096;

struct FreeDeleter {
  void operator()(char *p) const { std::free(p); }
};

bool SameForm(const FormParam &a, const FormParam &b) {
  return std::memcmp(&a, &b, sizeof(FormParam)) == 0;
}

// printer_form holds the form of the last set-up written. Between a job
// start and the job's first set-up it holds this form, whose paper code no
// paper has: the output of the job has not started yet.
constexpr FormParam kNoSetUp{-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

bool OutputStarted(const PrinterContext &ctx) {
  return !SameForm(ctx.printer_form, kNoSetUp);
}

// Starts the job's output with form as its first set-up: the module writes
// the envelope header from the settings it holds now (its StartOutput result
// is not examined: a module that cannot write keeps answering), then the
// initialise command and the set-up follow. False when a write fails; the
// output then counts as not started, so the next page tries again.
bool StartOutput(PrinterContext &ctx, const FormParam &form) {
  qxpkStartOutput(ctx.client);
  if (!pdtelv_PrtInit(&ctx) || !pdtelv_PrtStart(&ctx, &form)) return false;
  ctx.printer_form = form;
  return true;
}

// Sends attributes through setter, asks for the page information and turns
// it into form. False when any step fails.
bool ReadForm(PrinterContext &ctx, int (*setter)(qxpk *, const char *), const char *info,
              FormParam *form) {
  if (setter(ctx.client, info) == -1) return false;
  PageInfo page{};
  if (qxpkGetPageInfo(ctx.client, &page) == -1) return false;
  return getFormParam(&page, form) == 1;
}

// Writes a new set-up when the form asked for differs from the one the device
// has: the job-end group closes the previous set-up first. The first set-up
// of a job starts its output.
bool SetUpIfChanged(PrinterContext &ctx, const FormParam &form) {
  if (!OutputStarted(ctx)) return StartOutput(ctx, form);
  if (SameForm(form, ctx.printer_form)) return true;
  if (!pdtelv_PrtEnd(&ctx) || !pdtelv_PrtStart(&ctx, &form)) return false;
  ctx.printer_form = form;
  return true;
}

int EndJob(int id, const char *name) {
  return WithContext(id, name, [](PrinterContext &ctx) {
    if (!ctx.job_open || ctx.path_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    // A job without pages is still a whole job for the device: initialise
    // command, the job's set-up, job end.
    if (!OutputStarted(ctx) && !StartOutput(ctx, ctx.job_form)) return -1;
    if (!pdtelv_PrtEnd(&ctx)) return -1;
    if (qxpkEndOutput(ctx.client) == -1) return Fail(TELV_ERR_STATE);
    ctx.job_open = ctx.doc_open = ctx.page_open = 0;
    ctx.job_form = ctx.doc_form = ctx.page_form = ctx.default_form;
    return 0;
  });
}

}  // namespace

extern "C" {

int telvStartJob(int id, const char *job_info) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    ctx.org_paper = -1;
    if (ctx.job_open) return Fail(TELV_ERR_STATE);
    char *expanded_raw = nullptr;
    int rc = get_orignalJobInfo(job_info, &expanded_raw);
    if (rc == -1) return Fail(TELV_ERR_PARAM);
    std::unique_ptr<char, FreeDeleter> expanded(expanded_raw);
    const char *info = rc == 1 ? expanded.get() : job_info;
    std::array<char, kAttrBufferSize> buffer{};
    if (make_cups_option(info, buffer.data(), kAttrBufferSize, &ctx) == 1) info = buffer.data();
    if (info == nullptr || qxpkSetJobAttr(ctx.client, info) == -1) return Fail(TELV_ERR_PARAM);
    PageInfo page{};
    if (qxpkGetPageInfo(ctx.client, &page) == -1) return Fail(TELV_ERR_PARAM);
    if (getFormParam(&page, &ctx.job_form) != 1) return Fail(TELV_ERR_PARAM);
    ctx.doc_form = ctx.page_form = ctx.job_form;
    ctx.printer_form = kNoSetUp;
    CleanGraphicsState(&ctx.gs);
    InitializeGraphicsState(&ctx.gs);
    ctx.job_open = 1;
    ctx.first_page_of_section = 1;
    return 0;
  });
}

int telvEndJob(int id) {
  return EndJob(id, __func__);
}

int telvAbortJob(int id) {
  return EndJob(id, __func__);
}

int telvStartDoc(int id, const char *doc_info) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.job_open || ctx.page_open || ctx.doc_open) return Fail(TELV_ERR_STATE);
    std::array<char, kAttrBufferSize> buffer{};
    const char *info = doc_info;
    if (make_cups_option(info, buffer.data(), kAttrBufferSize, &ctx) == 1) info = buffer.data();
    // The document's form only becomes a set-up when a page uses it.
    if (info == nullptr) {
      if (OutputStarted(ctx)) ctx.doc_form = ctx.printer_form;
    } else if (!ReadForm(ctx, qxpkSetDocAttr, info, &ctx.doc_form)) {
      return Fail(TELV_ERR_PARAM);
    }
    ctx.doc_open = 1;
    ctx.first_page_of_section = 1;
    return 0;
  });
}

int telvEndDoc(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    if (!ctx.doc_open || ctx.path_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    ctx.doc_open = 0;
    ctx.doc_form = ctx.page_form = ctx.job_form;
    return 0;
  });
}

// Starts a page. The module hears of a new page before the attributes of
// every page except the first after a job or document start.
int telvStartPage(int id, const char *page_info) {
  return WithContext(id, __func__, [&](PrinterContext &ctx) {
    if (!ctx.job_open || ctx.page_open) return Fail(TELV_ERR_STATE);
    if (!ctx.first_page_of_section && qxpkNextPage(ctx.client) == -1) {
      return Fail(TELV_ERR_STATE);
    }
    std::array<char, kAttrBufferSize> buffer{};
    const char *info = page_info;
    if (make_cups_option(info, buffer.data(), kAttrBufferSize, &ctx) == 1) info = buffer.data();
    // A page without attributes keeps the form in force: the document's for
    // the first page of a section, else the previous page's.
    if (info == nullptr) {
      ctx.page_form = ctx.first_page_of_section ? ctx.doc_form : ctx.printer_form;
    } else if (!ReadForm(ctx, qxpkSetPageAttr, info, &ctx.page_form)) {
      return Fail(TELV_ERR_STATE);
    }
    if (!SetUpIfChanged(ctx, ctx.page_form)) return -1;
    CleanGraphicsState(&ctx.gs);
    InitializeGraphicsState(&ctx.gs);
    ctx.page_open = 1;
    ctx.first_page_of_section = 0;
    return 0;
  });
}

int telvEndPage(int id) {
  return WithContext(id, __func__, [](PrinterContext &ctx) {
    if (!ctx.page_open || ctx.path_open || ctx.image_open) return Fail(TELV_ERR_STATE);
    // A lost page eject is reported: the page would run into the next one.
    if (!pdtelv_Out_FF(&ctx)) return -1;
    ctx.page_open = 0;
    ctx.page_form = ctx.doc_form;
    return 0;
  });
}

}  // extern "C"
