/*
 * opvp-host: loads an OPVP driver library the way an OPVP 0.2 host does
 * (dlopen, OpenPrinter and errorno by name) and prints one page through the
 * 0.2 operation table: paths, dashes, clipping with save and restore, raster
 * operations, bitmap text and both image forms. Each call's result and error
 * code is checked; the exit status is 0 when every check held.
 *
 * usage: opvp-host LIBRARY OUTPUT [JOBINFO]
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "driver/morvektelvr.h"

typedef int (*OpenPrinterFn)(int, const char *, int *, OpvpProcs02 **);

static int checks = 0;
static int failures = 0;
static int *error_code = NULL;

/* Compares a call's result (and, for failures, the error code) with what
 * the 0.2 interface promises. */
static void check(const char *what, int result, int expected, int expected_code) {
  ++checks;
  if (result != expected || (expected == -1 && *error_code != expected_code)) {
    ++failures;
    fprintf(stderr, "opvp-host: %s: result %d (expected %d), errorno %d\n", what, result, expected,
            *error_code);
  }
}

#define CHECK(call, expected) check(#call, (call), (expected), 0)
#define REFUSED(call, code) check(#call, (call), -1, (code))

static OpvpFix fx(int v) {
  return v * 256;
}

/* Draws the test page: every 0.2-specific operation at least once. */
static void draw_page(const OpvpProcs02 *p, int id) {
  int n = 3, spaces[3], rops[2], value = 0;
  OpvpFix dash[3] = {fx(6), fx(3), fx(2)}, got[16];
  CHECK(p->QueryColorSpace(id, spaces, &n), 0);
  n = 2;
  CHECK(p->QueryROP(id, &n, rops), 0);
  check("QueryROP values", rops[0] == 0xCC && rops[1] == 0xB8, 1, 0);
  CHECK(p->SetROP(id, 0xCC), 0);
  CHECK(p->GetROP(id, &value), 0);
  check("GetROP value", value, 0xB8, 0);
  REFUSED(p->SetROP(id, 0x11), TELV_ERR_PARAM);
  check("paint-mode slots empty", p->SetPaintMode == NULL && p->GetPaintMode == NULL, 1, 0);

  OpvpBrush red = {OPVP_CS_STANDARDRGB, {0, 0, 255 * 257, 0}, 0, 0, NULL};
  OpvpBrush green = {OPVP_CS_STANDARDRGB, {0, 200 * 257, 0, 0}, 0, 0, NULL};
  CHECK(p->SetStrokeColor(id, &red), 0);
  CHECK(p->SetFillColor(id, &green), 0);
  CHECK(p->SetLineWidth(id, fx(4)), 0);
  CHECK(p->SetLineDash(id, dash, 3), 0);
  CHECK(p->GetLineDash(id, got, &n), 0);
  check("dash doubled", n, 6, 0);
  CHECK(p->SetLineStyle(id, OPVP_LINE_DASH), 0);

  OpvpPoint tri[6] = {{fx(100), fx(100)}, {fx(400), fx(100)}, {fx(250), fx(350)},
                      {fx(500), fx(500)}, {fx(700), fx(500)}, {fx(600), fx(700)}};
  int counts[2] = {3, 3};
  CHECK(p->NewPath(id), 0);
  CHECK(p->PolygonPath(id, 2, counts, tri), 0);
  CHECK(p->EndPath(id), 0);
  CHECK(p->StrokeFillPath(id), 0);

  /* A clip, a saved state, a smaller clip, then back to the first clip. */
  OpvpRectangle outer = {{fx(50), fx(50)}, {fx(1500), fx(1500)}};
  OpvpRectangle inner = {{fx(200), fx(200)}, {fx(300), fx(300)}};
  CHECK(p->NewPath(id), 0);
  CHECK(p->RectanglePath(id, 1, &outer), 0);
  CHECK(p->EndPath(id), 0);
  CHECK(p->SetClipPath(id, OPVP_RULE_WINDING), 0);
  CHECK(p->SaveGS(id), 0);
  CHECK(p->NewPath(id), 0);
  CHECK(p->RectanglePath(id, 1, &inner), 0);
  CHECK(p->EndPath(id), 0);
  CHECK(p->SetClipPath(id, OPVP_RULE_EVENODD), 0);
  CHECK(p->FillPath(id), 0);
  CHECK(p->RestoreGS(id), 0);
  REFUSED(p->RestoreGS(id), TELV_ERR_STATE);

  OpvpPoint curve[3] = {{fx(800), fx(900)}, {fx(900), fx(800)}, {fx(1000), fx(900)}};
  CHECK(p->SetLineStyle(id, OPVP_LINE_SOLID), 0);
  CHECK(p->NewPath(id), 0);
  CHECK(p->SetCurrentPoint(id, fx(700), fx(900)), 0);
  CHECK(p->BezierPath(id, 3, curve), 0);
  REFUSED(p->BezierPath(id, 2, curve), TELV_ERR_PARAM);
  CHECK(p->EndPath(id), 0);
  CHECK(p->StrokePath(id), 0);

  /* A 16 x 8 glyph with rows of 4 bytes. */
  unsigned char glyph[8 * 4];
  for (int i = 0; i < (int)sizeof glyph; ++i) glyph[i] = (unsigned char)(i % 4 < 2 ? 0xAA : 0);
  CHECK(p->SetCurrentPoint(id, fx(300), fx(1200)), 0);
  CHECK(p->DrawBitmapText(id, 16, 8, 32, glyph), 0);

  /* One-call RGB image, 4 x 4 pixels. */
  unsigned char rgb[4 * 4 * 3];
  for (int i = 0; i < (int)sizeof rgb; ++i) rgb[i] = (unsigned char)(i * 5);
  OpvpRectangle dest = {{0, 0}, {fx(40), fx(40)}};
  CHECK(p->SetCurrentPoint(id, fx(1000), fx(1000)), 0);
  CHECK(p->DrawImage(id, 4, 4, 24, OPVP_IMAGE_RAW, dest, (int)sizeof rgb, rgb), 0);
  REFUSED(p->DrawImage(id, 4, 4, 4, OPVP_IMAGE_RAW, dest, (int)sizeof rgb, rgb), TELV_ERR_DEVICE);

  /* Streamed gray image, 6 x 3 pixels in two bands (rows padded to 8). */
  unsigned char gray[3 * 8];
  memset(gray, 0x40, sizeof gray);
  OpvpRectangle gdest = {{0, 0}, {fx(60), fx(30)}};
  CHECK(p->StartDrawImage(id, 6, 3, 8, OPVP_IMAGE_RAW, gdest), 0);
  CHECK(p->TransferDrawImage(id, 16, gray), 0);
  CHECK(p->TransferDrawImage(id, 8, gray + 16), 0);
  CHECK(p->EndDrawImage(id), 0);
}

int main(int argc, char **argv) {
  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: opvp-host LIBRARY OUTPUT [JOBINFO]\n");
    return 2;
  }
  const char *job_info = argc == 4 ? argv[3] : "PageSize=A4;Resolution=600;QXColorMode=color";
  void *lib = dlopen(argv[1], RTLD_NOW);
  if (lib == NULL) {
    fprintf(stderr, "opvp-host: %s\n", dlerror());
    return 1;
  }
  OpenPrinterFn open_printer = (OpenPrinterFn)dlsym(lib, "OpenPrinter");
  error_code = (int *)dlsym(lib, "errorno");
  if (open_printer == NULL || error_code == NULL) {
    fprintf(stderr, "opvp-host: OpenPrinter or errorno missing\n");
    return 1;
  }
  int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    perror("opvp-host: output");
    return 1;
  }
  OpvpProcs02 *p = NULL;
  int slots = 0;
  int id = open_printer(fd, "opvp-host", &slots, &p);
  if (id < 0 || p == NULL) {
    fprintf(stderr, "opvp-host: OpenPrinter failed (errorno %d)\n", *error_code);
    return 1;
  }
  check("slot count", slots, OPVP_PROCS02_SLOTS, 0);
  REFUSED(p->StartPage(id, NULL), TELV_ERR_STATE);
  CHECK(p->StartJob(id, job_info), 0);
  CHECK(p->StartDoc(id, NULL), 0);
  CHECK(p->StartPage(id, NULL), 0);
  CHECK(p->InitGS(id), 0);
  draw_page(p, id);
  CHECK(p->EndPage(id), 0);
  CHECK(p->EndDoc(id), 0);
  CHECK(p->EndJob(id), 0);
  CHECK(p->ClosePrinter(id), 0);
  REFUSED(p->ClosePrinter(id), TELV_ERR_CONTEXT);
  close(fd);
  dlclose(lib);
  printf("opvp-host: %d checks, %d failed\n", checks, failures);
  return failures == 0 ? 0 : 1;
}
