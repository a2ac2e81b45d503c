// Operations whose command buffers cannot be allocated fail with -1 and no
// new error code, and no exception reaches the host. This test binary
// replaces the global allocation functions so that large requests can be
// made to fail on demand.
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "driver-fixture.h"

namespace {

// Requests of at least this many bytes fail while it is not 0.
std::size_t g_fail_from = 0;

void *Allocate(std::size_t n) {
  if (g_fail_from != 0 && n >= g_fail_from) throw std::bad_alloc();
  if (void *p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void *operator new(std::size_t n) {
  return Allocate(n);
}
void *operator new[](std::size_t n) {
  return Allocate(n);
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
void operator delete(void *p) noexcept {
  std::free(p);
}
void operator delete[](void *p) noexcept {
  std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
  std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept {
  std::free(p);
}

using namespace telvtest;

namespace {

class MemoryTest : public DriverTest {
 protected:
  void TearDown() override {
    g_fail_from = 0;
    DriverTest::TearDown();
  }
};

// Each case prepares the context, then runs an operation whose command needs
// well over 64 KiB; the follow-up shows that the context is still usable.
// The image rows are padded (pitch above the row size), so that they must be
// gathered into a command buffer rather than written from the host's data.
TEST_F(MemoryTest, LargeCommandsFailWithoutAnException) {
  std::vector<OpvpPoint> points(99999, OpvpPoint{int2fix(1000), int2fix(1000)});
  const int polygon[1] = {99999};
  std::vector<unsigned char> pixels(512 * 256, 0x5A);
  struct Case {
    const char *name;
    std::function<void(int)> prepare;
    std::function<int(int)> run;
    std::function<int(int)> follow_up;
  } cases[] = {
      {"LinePath", telvNewPath,
       [&](int id) { return telvLinePath(id, OPVP_PATH_OPEN, 99999, points.data()); }, telvEndPath},
      {"BezierPath", telvNewPath, [&](int id) { return telvBezierPath(id, 99999, points.data()); },
       telvEndPath},
      {"PolygonPath", telvNewPath,
       [&](int id) { return telvPolygonPath(id, 1, polygon, points.data()); }, telvEndPath},
      {"DrawImage1", [](int id) { telvSetColorSpace(id, OPVP_CS_DEVICEGRAY); },
       [&](int id) {
         return telvDrawImage1(id, 500, 256, 512, OPVP_IMAGE_RAW, 500, 256, pixels.data());
       },
       [](int id) { return telvDrawImage1(id, 1, 1, 1, OPVP_IMAGE_RAW, 1, 1, "x"); }},
      {"DrawBitmapText", [](int) {},
       [&](int id) { return telvDrawBitmapText(id, 4000, 256, 4096, pixels.data()); },
       [](int id) { return telvDrawBitmapText(id, 8, 1, 8, "\x81"); }},
      {"TransferDrawImage",
       [](int id) {
         telvSetColorSpace(id, OPVP_CS_DEVICEGRAY);
         telvStartDrawImage1(id, 512, 256, 512, OPVP_IMAGE_RAW, 512, 256);
       },
       [&](int id) {
         return telvTransferDrawImage(id, static_cast<int>(pixels.size()), pixels.data());
       },
       telvEndDrawImage},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage();
    c.prepare(id_);
    opvpErrorNo = errorno = 0;
    g_fail_from = 64 * 1024;
    EXPECT_EQ(-1, c.run(id_));
    g_fail_from = 0;
    EXPECT_EQ(0, opvpErrorNo);
    EXPECT_EQ(0, errorno);
    EXPECT_EQ(0, c.follow_up(id_));
    opvpClosePrinter(id_);
    id_ = 0;
  }
}

// A band that could not be built is not counted as received: the band sent
// next is still announced as the last one.
TEST_F(MemoryTest, FailedBandIsNotCounted) {
  OpenPage();
  ASSERT_EQ(0, telvStartDrawImage1(id_, 512, 256, 3 * 512, OPVP_IMAGE_RAW, 512, 256));
  std::vector<unsigned char> pixels(3 * 512 * 256, 0x5A);
  g_fail_from = 64 * 1024;
  EXPECT_EQ(-1, telvTransferDrawImage(id_, static_cast<int>(pixels.size()), pixels.data()));
  g_fail_from = 0;
  EXPECT_EQ(0, Ctx()->image_rows);
  Mark();
  ASSERT_EQ(0, telvTransferDrawImage(id_, static_cast<int>(pixels.size()), pixels.data()));
  EXPECT_EQ(0u, Since().find("}Q11;"));
  EXPECT_EQ(256, Ctx()->image_rows);
}

}  // namespace
