// libdvio through the operation table, with open/read/write/nanosleep
// (exported from the test program, which is built with hidden visibility)
// interposed so that busy devices and interrupted transfers can be produced
// without a real device.
#include "devio/dvio.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the interposed calls do; inactive calls go to the C library.
struct Fake {
  std::string path;  // path whose opens are faked
  // Counts down with each faked open, so the device becomes free once it reaches 0.
  int busy_failures = 0;
  int open_errno = 0;  // after the busy failures: fail with this, 0 = real open
  int opens = 0;
  // With -1 no descriptor is faked, whatever transfer_errno holds.
  int fd = -1;  // descriptor whose reads and writes fail
  int transfer_errno = 0;
  bool sleeping = false;  // record sleeps instead of sleeping
  std::vector<long> sleeps_ns;
};
// Shared by the interposed functions and the tests; the fixture resets it before and after each
// test so that no setting leaks into the next one.
Fake fake;

template <typename Fn>
Fn next(const char *name) {
  // RTLD_NEXT searches behind this program and so finds the C library's function. Calling it by
  // its plain name would enter the interposed version again without end.
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

TELV_EXPORT int open(const char *path, int flags, ...) {
  mode_t mode = 0;
  // Callers pass a mode only together with O_CREAT; fetching an argument that was not passed is
  // undefined.
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (!fake.path.empty() && fake.path == path) {
    ++fake.opens;
    // Busy failures are used up before open_errno applies. With one busy failure and EACCES, the
    // first open reports EBUSY and the second EACCES.
    if (fake.busy_failures > 0) {
      --fake.busy_failures;
      errno = EBUSY;
      return -1;
    }
    if (fake.open_errno != 0) {
      errno = fake.open_errno;
      return -1;
    }
  }
  // Being static, the lookup runs once, on the first call that gets this far.
  static auto real = next<int (*)(const char *, int, ...)>("open");
  return real(path, flags, mode);
}

TELV_EXPORT ssize_t read(int fd, void *buf, size_t count) {
  if (fake.fd >= 0 && fd == fake.fd && fake.transfer_errno != 0) {
    errno = fake.transfer_errno;
    return -1;
  }
  static auto real = next<ssize_t (*)(int, void *, size_t)>("read");
  return real(fd, buf, count);
}

TELV_EXPORT ssize_t write(int fd, const void *buf, size_t count) {
  // Only the chosen descriptor fails, so the test framework can still print its results.
  if (fake.fd >= 0 && fd == fake.fd && fake.transfer_errno != 0) {
    errno = fake.transfer_errno;
    return -1;
  }
  static auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
  return real(fd, buf, count);
}

TELV_EXPORT int nanosleep(const struct timespec *req, struct timespec *rem) {
  if (fake.sleeping) {
    // Returns at once, so a device that stays busy costs the test no real waiting time.
    fake.sleeps_ns.push_back(req->tv_sec * 1000000000L + req->tv_nsec);
    return 0;
  }
  static auto real = next<int (*)(const struct timespec *, struct timespec *)>("nanosleep");
  return real(req, rem);
}

}  // extern "C"

namespace {

class Dvio : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before dviolibCreate and mkstemp, which would otherwise run under leftover
    // settings.
    fake = Fake{};
    fake.sleeping = true;
    handle = dviolibCreate(&ops);
    ASSERT_NE(handle, nullptr);
    // mkstemp writes the final name into this array, so it cannot be a string constant. The empty
    // regular file it creates stands in for the device.
    char tmpl[] = "/tmp/dvio-test-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    device = tmpl;
  }
  void TearDown() override {
    ops.destroy(handle);
    unlink(device.c_str());
    fake = Fake{};
  }

  // Starts with null entries, so the null control checked below means that dviolibCreate stored no
  // function there.
  dviolib_ops ops{};
  dviolib_handle *handle = nullptr;
  std::string device;
};

TEST_F(Dvio, CreateFillsTheTableInOrderAndLeavesControlEmpty) {
  EXPECT_EQ(ops.destroy, &dviolibDestroy);
  EXPECT_EQ(ops.open, &dviolibOpen);
  EXPECT_EQ(ops.close, &dviolibClose);
  EXPECT_EQ(ops.read, &dviolibRead);
  EXPECT_EQ(ops.write, &dviolibWrite);
  EXPECT_EQ(ops.control, nullptr);
  EXPECT_EQ(handle->fd, 0);
  EXPECT_EQ(handle->path, nullptr);
  EXPECT_EQ(dviolibCreate(nullptr), nullptr);
  EXPECT_EQ(dviolibControl(handle, 1, nullptr, nullptr), -1);
}

TEST_F(Dvio, WriteReadRoundTripAndEndOfData) {
  ASSERT_EQ(ops.open(handle, device.c_str()), 0);
  EXPECT_STREQ(handle->path, device.c_str());
  EXPECT_EQ(ops.write(handle, "TELV", 4), 4);
  // Reopening puts the file position back to the start; reading on the same descriptor would begin
  // behind the four bytes and return 0.
  ASSERT_EQ(ops.close(handle), 0);

  ASSERT_EQ(ops.open(handle, device.c_str()), 0);
  char buf[16] = {};
  EXPECT_EQ(ops.read(handle, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "TELV");
  EXPECT_EQ(ops.read(handle, buf, sizeof buf), 0);
  EXPECT_EQ(ops.close(handle), 0);
  EXPECT_STREQ(handle->path, device.c_str());  // close keeps the path copy
  EXPECT_EQ(ops.close(handle), -1);            // already closed
}

// In each row sleeps is one less than opens, because the library waits only between attempts and
// not after the last one.
struct OpenCase {
  const char *what;
  int busy_failures;
  int open_errno;
  int result;
  int opens;
  int sleeps;
};

void PrintTo(const OpenCase &c, std::ostream *os) {
  *os << c.what;
}

class DvioOpen : public Dvio, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DvioOpen, RetriesOnlyABusyDevice) {
  const OpenCase &c = GetParam();
  // Has to equal the path passed to ops.open, since the fake compares the text.
  fake.path = device;
  fake.busy_failures = c.busy_failures;
  fake.open_errno = c.open_errno;
  int result = ops.open(handle, device.c_str());
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(fake.opens, c.opens);
  ASSERT_EQ(static_cast<int>(fake.sleeps_ns.size()), c.sleeps);
  for (long ns : fake.sleeps_ns) EXPECT_EQ(ns, 100L * 1000 * 1000);
  if (result == 0) {
    ops.close(handle);
  } else {
    // A failed open must not leave a path copy in the handle.
    EXPECT_EQ(handle->path, nullptr);
  }
}

// Six attempts are the limit: after five busy failures the sixth open still succeeds, while a
// device that stays busy gives -5 after five waits of 100 ms. Any error other than EBUSY ends the
// attempts at once.
INSTANTIATE_TEST_SUITE_P(Busy, DvioOpen,
                         ::testing::Values(OpenCase{"free", 0, 0, 0, 1, 0},
                                           OpenCase{"busy twice, then free", 2, 0, 0, 3, 2},
                                           OpenCase{"busy five times, then free", 5, 0, 0, 6, 5},
                                           OpenCase{"stays busy", 1000, 0, -5, 6, 5},
                                           OpenCase{"busy once, then denied", 1, EACCES, -5, 2, 1},
                                           OpenCase{"denied", 0, EACCES, -5, 1, 0}),
                         [](const auto &info) {
                           std::string name = info.param.what;
                           // Test names may hold only letters, digits and underscores and must be
                           // unique; "busy twice, then free" becomes "busy_twice__then_free".
                           for (char &ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(Dvio, MissingPathFailsAtOnce) {
  EXPECT_EQ(ops.open(handle, "/nonexistent/dvio-device"), -5);
  EXPECT_TRUE(fake.sleeps_ns.empty());
  EXPECT_EQ(ops.open(handle, nullptr), -5);
  // A missing handle gives -1, unlike the -5 of an open that failed.
  EXPECT_EQ(dviolibOpen(nullptr, device.c_str()), -1);
}

TEST_F(Dvio, InterruptedAndFailedTransfers) {
  ASSERT_EQ(ops.open(handle, device.c_str()), 0);
  char buf[4] = {};
  // Set only after the open, when the descriptor number is known.
  fake.fd = handle->fd;
  // An interrupted transfer is reported as -2 so that the caller can tell it from a real error,
  // which gives -1. The fake fails every time, so a retry loop inside the library would never end
  // here.
  fake.transfer_errno = EINTR;
  EXPECT_EQ(ops.read(handle, buf, sizeof buf), -2);
  EXPECT_EQ(ops.write(handle, "x", 1), -2);
  fake.transfer_errno = EIO;
  EXPECT_EQ(ops.read(handle, buf, sizeof buf), -1);
  EXPECT_EQ(ops.write(handle, "x", 1), -1);
  // The same handle then writes normally, which shows that a failed transfer does not close it.
  fake.transfer_errno = 0;
  EXPECT_EQ(ops.write(handle, "x", 1), 1);
  ops.close(handle);

  EXPECT_EQ(dviolibRead(nullptr, buf, 1), -1);
  EXPECT_EQ(dviolibWrite(nullptr, buf, 1), -1);
  EXPECT_EQ(dviolibClose(nullptr), -1);
}

// Reopening replaces the path copy; destroy frees it (leak checkers see it).
TEST_F(Dvio, ReopenKeepsOnlyTheNewestPath) {
  ASSERT_EQ(ops.open(handle, device.c_str()), 0);
  ops.close(handle);
  std::string other = device + "-other";
  // This also goes through the interposed open, which passes the mode on to the C library. The
  // second file must exist before ops.open can succeed on it.
  int fd = ::open(other.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(ops.open(handle, other.c_str()), 0);
  EXPECT_STREQ(handle->path, other.c_str());
  ops.close(handle);
  unlink(other.c_str());
}

}  // namespace
