// The driver inside the real Ghostscript (opvp device) and inside our own
// OPVP 0.2 host. telvdump, written apart from the encoder, decodes every
// output; the tests check what it reports against the job's settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "integration/run-program.h"

namespace {

namespace fs = std::filesystem;

using integration::RunProgram;
using integration::RunResult;

// telvdump --summary as key -> value lines ("setup 1 ..." lines keep their
// whole text under "setup 1").
std::map<std::string, std::string> Summary(const std::string &file, int *status) {
  RunResult r = RunProgram({TELV_TEST_TELVDUMP, "--summary", file});
  *status = r.status;
  std::map<std::string, std::string> out;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    std::string key = line.substr(0, sp);
    if (key == "setup" || key == "count" || key == "page" || key == "image") {
      size_t sp2 = line.find(' ', sp + 1);
      key = line.substr(0, sp2);
      out[key] = sp2 == std::string::npos ? "" : line.substr(sp2 + 1);
    } else {
      out[key] = line.substr(sp + 1);
    }
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/telv-gs-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Job {
  const char *name;
  const char *document;  // PostScript, or a PDF that goes through pdftops
  int pages;
  const char *page_size;
  const char *orientation;
  int resolution;
  const char *color_mode;  // QXColorMode
  int page_format;         // what the set-up must carry
};

const Job kJobs[] = {
    {"sample_a4_color", TELV_TEST_SAMPLE, 3, "A4", "portrait", 600, "color", 14},
    {"sample_letter_landscape_mono", TELV_TEST_SAMPLE, 3, "Letter", "landscape", 300, "mono", 31},
    {"testpage_a4_color", "/usr/share/cups/data/default-testpage.pdf", 1, "A4", "portrait", 600,
     "color", 14},
    {"testpage_legal_mono", "/usr/share/cups/data/default-testpage.pdf", 1, "Legal", "portrait",
     300, "mono", 32},
    {"colormanagement_letter_color", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf", 42,
     "Letter", "portrait", 300, "color", 30},
    {"colormanagement_a3_landscape_mono", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf", 42,
     "A3", "landscape", 300, "mono", 13},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Job &job, std::ostream *os) {
  *os << job.name;
}

class GsJobTest : public ::testing::TestWithParam<Job> {};

TEST_P(GsJobTest, RendersAndDecodes) {
  const Job &job = GetParam();
  ASSERT_TRUE(fs::exists(job.document)) << job.document;
  TempDir dir;
  std::string input = job.document;
  if (input.size() > 4 && input.substr(input.size() - 4) == ".pdf") {
    // Debian's gs stops multi-page PDFs after page 1 under SAFER with this
    // device; PostScript from pdftops prints every page.
    std::string ps = dir.File("input.ps");
    ASSERT_EQ(0, RunProgram({"/usr/bin/pdftops", input, ps}).status);
    input = ps;
  }
  std::string output = dir.File("out.telv");
  std::string res = std::to_string(job.resolution);
  std::string info = std::string("PageSize=") + job.page_size + ";Resolution=" + res +
                     ";Orientation=" + job.orientation + ";QXColorMode=" + job.color_mode;
  RunResult gs = RunProgram({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r" + res,
                             "-sDEVICE=opvp", std::string("-sDriver=") + TELV_TEST_DRIVER,
                             "-sJobInfo=" + info, "-sOutputFile=" + output, "--", input},
                            {}, TELV_TEST_GS_PRELOAD);
  ASSERT_EQ(0, gs.status) << gs.out;

  int status = -1;
  auto s = Summary(output, &status);
  ASSERT_EQ(0, status) << "telvdump could not decode " << output;
  EXPECT_EQ(std::to_string(fs::file_size(output)), s["telv_bytes"]);
  EXPECT_EQ("telv", s["format"]);
  EXPECT_EQ(std::to_string(job.pages), s["pages"]);
  EXPECT_EQ(std::to_string(job.pages), s["count form_feed"]);
  EXPECT_EQ("1", s["setups"]);
  EXPECT_EQ("yes", s["ends_with_job_end"]);
  const std::string &setup = s["setup 1"];
  bool gray = std::string(job.color_mode) == "mono";
  for (const std::string &want :
       {"resolution=" + res, std::string("color=") + (gray ? "gray" : "color"),
        "page_format=" + std::to_string(job.page_format), std::string("paper=") + job.page_size,
        std::string("orientation=") + job.orientation, "unit=" + res,
        std::string("complete=yes")}) {
    EXPECT_NE(std::string::npos, setup.find(want)) << want << " in: " << setup;
  }
  // Every page is printed under that one set-up.
  for (int page = 1; page <= job.pages; ++page) {
    const std::string &line = s["page " + std::to_string(page)];
    EXPECT_NE(std::string::npos, line.find("setup=1")) << "page " << page << ": " << line;
  }
  if (gray) {
    EXPECT_EQ("yes", s["gray_only"]);
    EXPECT_EQ("0", s["nongray_pixels"]);
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, GsJobTest, ::testing::ValuesIn(kJobs),
                         [](const auto &info) { return std::string(info.param.name); });

// Writes a one-page PDF in which a half-transparent square overlaps an
// opaque one; gs flattens such a page into image strips.
void WriteTransparentPdf(const std::string &path) {
  const std::string content = "1 0 0 rg 20 20 120 120 re f /A gs 0 0 1 rg 60 60 120 120 re f";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /ExtGState << /A 5 "
      "0 R >> >> /Contents 4 0 R /Group << /S /Transparency /CS /DeviceRGB >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /ExtGState /ca 0.5 /CA 0.5 >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < std::size(objects); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

// A flattened transparent page reaches the driver as image strips of packed
// rows; every image header must be followed by all of its pixel data.
TEST(GsImageTest, FlattenedTransparencyKeepsItsPixels) {
  TempDir dir;
  std::string pdf = dir.File("transparent.pdf");
  std::string ps = dir.File("transparent.ps");
  std::string output = dir.File("transparent.telv");
  WriteTransparentPdf(pdf);
  ASSERT_EQ(0, RunProgram({"/usr/bin/pdftops", pdf, ps}).status);
  RunResult gs = RunProgram({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r150",
                             "-sDEVICE=opvp", std::string("-sDriver=") + TELV_TEST_DRIVER,
                             "-sJobInfo=QXColorMode=color", "-sOutputFile=" + output, "--", ps},
                            {}, TELV_TEST_GS_PRELOAD);
  ASSERT_EQ(0, gs.status) << gs.out;
  RunResult dump = RunProgram({TELV_TEST_TELVDUMP, "--summary", output});
  ASSERT_EQ(0, dump.status);
  std::istringstream in(dump.out);
  std::string line;
  int images = 0;
  while (std::getline(in, line)) {
    if (line.rfind("image ", 0) != 0) continue;
    ++images;
    size_t data = line.find(" data=");
    size_t expected = line.find(" expected=");
    ASSERT_NE(std::string::npos, data) << line;
    ASSERT_NE(std::string::npos, expected) << line;
    EXPECT_EQ(std::stol(line.substr(expected + 10)), std::stol(line.substr(data + 6))) << line;
  }
  EXPECT_GT(images, 0);
}

// The OPVP 0.2 table through our own host, which checks every call's result
// and error code itself.
TEST(OpvpHostTest, ZeroTwoTableDrawsAPage) {
  TempDir dir;
  std::string output = dir.File("host.telv");
  RunResult host = RunProgram({TELV_TEST_OPVP_HOST, TELV_TEST_DRIVER, output});
  ASSERT_EQ(0, host.status) << host.out;
  EXPECT_NE(std::string::npos, host.out.find(", 0 failed"));
  int status = -1;
  auto s = Summary(output, &status);
  ASSERT_EQ(0, status);
  EXPECT_EQ("1", s["pages"]);
  EXPECT_EQ("3", s["images"]);
  EXPECT_NE(std::string::npos, s["image 1"].find("depth=1 rows=8 columns=16"));
  EXPECT_NE(std::string::npos, s["image 2"].find("kind=block depth=24 rows=4 columns=4"));
  EXPECT_NE(std::string::npos, s["image 3"].find("kind=bands depth=24 rows=3 columns=6 bands=2"));
  EXPECT_EQ("1", s["count bezier_to"]);
  EXPECT_EQ("yes", s["ends_with_job_end"]);

  // A gray job through the same host carries gray values only.
  RunResult gray = RunProgram({TELV_TEST_OPVP_HOST, TELV_TEST_DRIVER, output,
                               "PageSize=A4;Resolution=600;QXColorMode=mono"});
  ASSERT_EQ(0, gray.status) << gray.out;
  s = Summary(output, &status);
  ASSERT_EQ(0, status);
  EXPECT_NE(std::string::npos, s["setup 1"].find("color=gray"));
}

}  // namespace
