// Test fixture for the driver core: a printer context opened in direct mode
// on an in-memory file, so that the bytes the driver writes can be read back.
#ifndef TELV_TESTS_DRIVER_CORE_FIXTURE_H
#define TELV_TESTS_DRIVER_CORE_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "driver/attr.h"
#include "driver/context.h"
#include "driver/encoder.h"
#include "driver/job.h"
#include "driver/morvektelvr.h"
#include "driver/path.h"

namespace telvtest {

// Builds byte strings from hex-free pieces: "P(" + Param(0) + "0" + RS.
inline const std::string RS = "\x1e";
inline std::string Param(int v) {
  char buf[8];
  pdConvParam(buf, v);
  return buf;
}

// Expects -1 from a call and code in both error variables.
#define EXPECT_REFUSED(call, code)  \
  do {                              \
    opvpErrorNo = 0;                \
    errorno = 0;                    \
    EXPECT_EQ(-1, (call));          \
    EXPECT_EQ((code), opvpErrorNo); \
    EXPECT_EQ((code), errorno);     \
  } while (0)

// Expands PackBits data, written apart from the driver's encoder.
inline std::string Unpack(const std::string &p) {
  std::string out;
  for (size_t i = 0; i < p.size();) {
    auto c = static_cast<signed char>(p[i++]);
    if (c >= 0) {
      out += p.substr(i, static_cast<size_t>(c) + 1);
      i += static_cast<size_t>(c) + 1;
    } else {
      out.append(static_cast<size_t>(1 - c), p[i++]);
    }
  }
  return out;
}

inline const char kColorJob[] = "PageSize=A4;Resolution=600;QXColorMode=color";
inline const char kGrayJob[] = "PageSize=A4;Resolution=600;QXColorMode=mono";

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = memfd_create("telv-core-test", 0);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (id_ > 0) opvpClosePrinter(id_);
    for (int extra : extra_ids_) ClosePrinter(extra);
    close(fd_);
  }

  // Opens a context through the OPVP 1.0 (version 1) or 0.2 entry point.
  int Open(int version = 1) {
    if (version == 1) {
      OpvpProcs10 *procs = nullptr;
      const int api[2] = {1, 0};
      id_ = opvpOpenPrinter(fd_, reinterpret_cast<const unsigned char *>("test"), api, &procs);
    } else {
      OpvpProcs02 *procs = nullptr;
      int slots = 0;
      id_ = OpenPrinter(fd_, "test", &slots, &procs);
    }
    EXPECT_GT(id_, 0);
    return id_;
  }

  // Opens and starts a job and a page; the output so far is then skipped.
  void OpenPage(const char *job = kColorJob, int version = 1) {
    Open(version);
    ASSERT_EQ(0, telvStartJob(id_, job));
    ASSERT_EQ(0, telvStartPage(id_, nullptr));
    Mark();
  }

  PrinterContext *Ctx() { return GetPrinterContext(id_); }

  // Everything written to the output descriptor so far. The client gathers
  // direct-mode output into larger writes, so what it holds is flushed first.
  std::string Output() const {
    for (PrinterContext *p = g_printerlist; p != nullptr; p = p->next)
      if (p->client != nullptr && p->client->output_fd == fd_) qxpkFlushSendData(p->client);
    std::string out;
    char buf[8192];
    off_t off = 0;
    ssize_t n;
    while ((n = pread(fd_, buf, sizeof buf, off)) > 0) {
      out.append(buf, static_cast<size_t>(n));
      off += n;
    }
    return out;
  }
  // Remembers the current end of the output.
  void Mark() { mark_ = Output().size(); }
  // The output written since the last Mark().
  std::string Since() const { return Output().substr(mark_); }

  int fd_ = -1;
  int id_ = 0;
  std::vector<int> extra_ids_;
  size_t mark_ = 0;
};

}  // namespace telvtest

#endif
