/*
 * A document rendered two ways at one resolution: by Ghostscript alone
 * (png16m, or pnggray for a gray job) and by Ghostscript with the driver
 * (opvp device) followed by telvview, as the printer would print the job.
 */
#ifndef TELV_TESTS_TOOLS_TELVVIEW_GS_RENDER_H
#define TELV_TESTS_TOOLS_TELVVIEW_GS_RENDER_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "integration/run-program.h"

namespace gsrender {

// gs without anti-aliasing, writing `out` with `device` at `resolution`.
inline std::vector<std::string> GsArgs(const std::string &device, const std::string &out,
                                       int resolution) {
  return {"/usr/bin/gs",
          "-q",
          "-dSAFER",
          "-dBATCH",
          "-dNOPAUSE",
          "-r" + std::to_string(resolution),
          "-sDEVICE=" + device,
          "-dTextAlphaBits=1",
          "-dGraphicsAlphaBits=1",
          "-sOutputFile=" + out};
}

// dir/prefix-NNN.png, the name both renderings give page `page`.
inline std::string PageName(const std::string &dir, const char *prefix, int page) {
  char buf[32];
  snprintf(buf, sizeof buf, "%s-%03d.png", prefix, page);
  return dir + "/" + buf;
}

struct Job {
  std::string input;      // PostScript
  std::string page_size;  // of the job's set-up
  int resolution;
  // A gray job (QXColorMode=mono) against gs pnggray. gs then converts
  // colours with its plain formulas (UseFastColor), as the driver does,
  // rather than through its colour profiles.
  bool gray;
};

// Renders `page` of the job into `dir` (which must exist): gs's own drawing
// as reference-NNN.png, the job as job.telv and telvview's drawing of it as
// rendering-NNN.png. The job goes through the driver and the job module as
// in printing. Failures are fatal gtest failures.
inline void RenderBothWays(const Job &job, int page, const std::string &dir) {
  using integration::RunProgram;
  using integration::RunResult;
  std::vector<std::string> ref =
      GsArgs(job.gray ? "pnggray" : "png16m", dir + "/reference-%03d.png", job.resolution);
  if (job.gray) ref.push_back("-dUseFastColor=true");
  ref.push_back(job.input);
  RunResult r = RunProgram(ref, {}, "", true);
  ASSERT_EQ(r.status, 0) << r.out;

  std::vector<std::string> drv = GsArgs("opvp", dir + "/job.telv", job.resolution);
  drv.push_back(std::string("-sDriver=") + TELV_TEST_DRIVER);
  drv.push_back("-sJobInfo=PageSize=" + job.page_size + ";Resolution=" +
                std::to_string(job.resolution) + ";QXColorMode=" + (job.gray ? "mono" : "color"));
  drv.push_back(job.input);
  r = RunProgram(drv, {}, TELV_TEST_GS_PRELOAD, true);
  ASSERT_EQ(r.status, 0) << r.out;

  r = RunProgram({TELV_TEST_TELVVIEW, dir + "/job.telv", "--pages", std::to_string(page), "-o",
                  dir + "/rendering-%03d.png"},
                 {}, "", true);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(std::filesystem::exists(PageName(dir, "reference", page))) << "gs drew fewer pages";
  ASSERT_TRUE(std::filesystem::exists(PageName(dir, "rendering", page)))
      << "the job has fewer pages";
}

}  // namespace gsrender

#endif
