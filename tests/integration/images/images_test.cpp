// Every kind of image through the real Ghostscript and the driver, in gs's
// own image scaling and in its fast-image mode: telvview draws what the
// driver wrote, and each page is compared with gs's own rendering of the
// document.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "integration/run-program.h"
#include "tools/cups-filter/fast-image-prolog.h"

namespace {

namespace fs = std::filesystem;

using integration::RunProgram;
using integration::RunResult;

constexpr int kDpi = 100;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/telv-images-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// An RGB page read from a PNG file.
struct Page {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

bool LoadPng(const std::string &path, Page &page) {
  cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_surface_flush(s);
    page.width = cairo_image_surface_get_width(s);
    page.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    page.pixels.resize(static_cast<size_t>(page.width) * page.height);
    for (int y = 0; y < page.height; ++y) {
      const auto *row = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < page.width; ++x) page.pixels[y * page.width + x] = row[x] & 0xFFFFFF;
    }
  }
  cairo_surface_destroy(s);
  return ok;
}

// Blocks of 8 x 8 pixels whose average colour differs in some channel by more
// than a fifth of the range. Averaging over blocks forgives the one-pixel
// differences of edges that two rasterisers round differently; a wrong,
// missing, inverted or misplaced image changes whole blocks.
int DifferentBlocks(const Page &a, const Page &b) {
  constexpr int kBlock = 8;
  constexpr int kLimit = 51 * kBlock * kBlock;
  int w = std::min(a.width, b.width) / kBlock;
  int h = std::min(a.height, b.height) / kBlock;
  int bad = 0;
  for (int by = 0; by < h; ++by) {
    for (int bx = 0; bx < w; ++bx) {
      long sum[2][3] = {};
      for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
        for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
          uint32_t pa = a.pixels[y * a.width + x];
          uint32_t pb = b.pixels[y * b.width + x];
          for (int c = 0; c < 3; ++c) {
            sum[0][c] += (pa >> (8 * c)) & 0xFF;
            sum[1][c] += (pb >> (8 * c)) & 0xFF;
          }
        }
      }
      for (int c = 0; c < 3; ++c) {
        if (std::labs(sum[0][c] - sum[1][c]) > kLimit) {
          ++bad;
          break;
        }
      }
    }
  }
  return bad;
}

// Differences up to this many blocks on a page are rounding at edges (a
// page of A4 at 100 dpi has about 15,000 blocks; one wrong image cell of the
// test document alone covers about 300).
constexpr int kTolerance = 40;

struct Document {
  const char *name;
  const char *file;  // in the test folder
  enum Kind { kPostScript, kPdfFromPostScript } kind;
  std::vector<const char *> gs_args;  // extra gs arguments to make the PDF
  int pages;
};

struct Mode {
  const char *name;
  const char *fast_image;  // "" for gs's own image scaling
};

const Document kDocuments[] = {
    {"kinds", "image-kinds.ps", Document::kPostScript, {}, 3},
    {"scanned", "scanned-page.ps", Document::kPdfFromPostScript, {}, 1},
    {"scanned_negative", "scanned-negative.ps", Document::kPdfFromPostScript, {}, 1},
    {"transparent",
     "transparent-images.ps",
     Document::kPdfFromPostScript,
     {"-dALLOWPSTRANSPARENCY"},
     1},
};
// gs's own scaling, the filter's default mode, and the other modes its job
// option offers.
const Mode kModes[] = {{"default", ""},
                       {"fast", "All"},
                       {"noctm", "NoCTM"},
                       {"norotate", "NoRotate"},
                       {"rightangle", "RightAngle"},
                       {"reverseangle", "ReverseAngle"}};

struct Case {
  Document doc;
  Mode mode;
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.doc.name << "_" << c.mode.name;
}

// gs with the opvp device and the driver, writing the job for input to job.
std::vector<std::string> DriverCommand(const std::string &input, const std::string &job,
                                       const Mode &mode, const char *color_mode) {
  std::vector<std::string> gs = {
      "/usr/bin/gs",
      "-q",
      "-dSAFER",
      "-dBATCH",
      "-dNOPAUSE",
      "-r" + std::to_string(kDpi),
      "-sDEVICE=opvp",
      std::string("-sDriver=") + TELV_TEST_DRIVER,
      "-sJobInfo=PageSize=A4;Resolution=" + std::to_string(kDpi) + ";QXColorMode=" + color_mode,
      "-sOutputFile=" + job};
  if (*mode.fast_image != '\0') {
    // As the CUPS filter runs it: with the prolog that keeps Decode arrays
    // working when gs hands over images whole.
    gs.insert(gs.end(), {std::string("-sFastImage=") + mode.fast_image, "-c",
                         telv::filter::kFastImageProlog, "-f", input});
  } else {
    gs.insert(gs.end(), {"--", input});
  }
  return gs;
}

class ImageDocumentTest : public ::testing::TestWithParam<Case> {};

// The document as the filter hands it to gs: PostScript as it is, a PDF
// (made here from our PostScript with gs) through pdftops.
std::string PrepareInput(const Document &doc, const TempDir &dir) {
  std::string source = std::string(TELV_TEST_IMAGES_DIR) + "/" + doc.file;
  if (doc.kind == Document::kPostScript) return source;
  std::string pdf = dir.File("input.pdf");
  std::vector<std::string> make = {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  for (const char *a : doc.gs_args) make.push_back(a);
  make.insert(make.end(), {"-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, source});
  EXPECT_EQ(0, RunProgram(make).status) << "making " << pdf;
  std::string ps = dir.File("input.ps");
  EXPECT_EQ(0,
            RunProgram({"/usr/bin/pdftops", "-level3", "-paperw", "595", "-paperh", "842", pdf, ps})
                .status);
  return ps;
}

TEST_P(ImageDocumentTest, PrintsLikeGhostscriptDrawsIt) {
  const Case &c = GetParam();
  TempDir dir;
  std::string input = PrepareInput(c.doc, dir);
  ASSERT_FALSE(HasFailure());
  const std::string res = "-r" + std::to_string(kDpi);

  RunResult ref = RunProgram({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", res,
                              "-sDEVICE=png16m", "-sPAPERSIZE=a4", "-dFIXEDMEDIA",
                              "-sOutputFile=" + dir.File("gs-%03d.png"), input});
  ASSERT_EQ(0, ref.status) << ref.out;

  std::string job = dir.File("job.telv");
  RunResult run =
      RunProgram(DriverCommand(input, job, c.mode, "color"), {}, TELV_TEST_GS_PRELOAD, true);
  ASSERT_EQ(0, run.status) << run.out;

  // Every image carries all its data, and every streamed one ends with its
  // last band.
  RunResult dump = RunProgram({TELV_TEST_TELVDUMP, "--summary", job});
  ASSERT_EQ(0, dump.status) << dump.out;
  std::istringstream lines(dump.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("image ", 0) != 0) continue;
    size_t data = line.find(" data=");
    size_t expected = line.find(" expected=");
    ASSERT_NE(std::string::npos, expected) << line;
    EXPECT_EQ(std::stol(line.substr(expected + 10)), std::stol(line.substr(data + 6))) << line;
    if (line.find("kind=bands") != std::string::npos) {
      EXPECT_NE(std::string::npos, line.find(" last=yes")) << line;
    }
  }

  RunResult view =
      RunProgram({TELV_TEST_TELVVIEW, job, "-o", dir.File("drv-%03d.png")}, {}, "", true);
  ASSERT_EQ(0, view.status) << view.out;
  for (int page = 1; page <= c.doc.pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    char name[32];
    std::snprintf(name, sizeof name, "%03d.png", page);
    Page want, got;
    ASSERT_TRUE(LoadPng(dir.File(std::string("gs-") + name), want));
    ASSERT_TRUE(LoadPng(dir.File(std::string("drv-") + name), got));
    EXPECT_LE(std::abs(want.width - got.width), 2);
    EXPECT_LE(std::abs(want.height - got.height), 2);
    EXPECT_LE(DifferentBlocks(want, got), kTolerance);
  }
  char extra[32];
  std::snprintf(extra, sizeof extra, "drv-%03d.png", c.doc.pages + 1);
  EXPECT_FALSE(fs::exists(dir.File(extra))) << "more pages than the document has";
}

// A mono job carries no colour, whichever way gs hands over the images.
TEST(ImageMonoTest, MonoJobStaysGray) {
  for (const Mode &mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    std::string job = dir.File("job.telv");
    std::string input = std::string(TELV_TEST_IMAGES_DIR) + "/image-kinds.ps";
    RunResult run =
        RunProgram(DriverCommand(input, job, mode, "mono"), {}, TELV_TEST_GS_PRELOAD, true);
    ASSERT_EQ(0, run.status) << run.out;
    RunResult dump = RunProgram({TELV_TEST_TELVDUMP, "--summary", job});
    ASSERT_EQ(0, dump.status);
    EXPECT_NE(std::string::npos, dump.out.find("\ngray_only yes\n"));
    EXPECT_NE(std::string::npos, dump.out.find("\nnongray_pixels 0\n"));
    EXPECT_NE(std::string::npos, dump.out.find("\npages 3\n"));
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Document &d : kDocuments)
    for (const Mode &m : kModes) cases.push_back({d, m});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Documents, ImageDocumentTest, ::testing::ValuesIn(AllCases()),
                         [](const auto &info) {
                           return std::string(info.param.doc.name) + "_" + info.param.mode.name;
                         });

}  // namespace
