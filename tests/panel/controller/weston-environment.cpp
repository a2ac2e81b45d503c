// Starts a headless Weston compositor once for the whole test program and
// points GTK at it (GDK_BACKEND=wayland), so that the tests fail on any call
// that only works on X11.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/panel/controller/gtk-harness.h"

namespace {

class WestonEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char *dir = g_dir_make_tmp("panel-wayland-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    runtime_ = dir;
    g_free(dir);
    g_chmod(runtime_.c_str(), 0700);
    g_setenv("XDG_RUNTIME_DIR", runtime_.c_str(), TRUE);
    g_setenv("GDK_BACKEND", "wayland", TRUE);
    g_setenv("GTK_A11Y", "none", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_unsetenv("DISPLAY");

    // The compositor creates its socket when it is ready; wait for that
    // event instead of sleeping.
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    inotify_add_watch(watch, runtime_.c_str(), IN_CREATE);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // The compositor ends with the test program, also when the test crashes.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execlp("weston", "weston", "--backend=headless-backend.so", "--socket=panel-test",
             "--idle-time=0", "--no-config", static_cast<char *>(nullptr));
      _exit(127);
    }
    std::string socket = runtime_ + "/panel-test";
    bool ready = false;
    for (int round = 0; round < 100 && !ready; ++round) {
      if (g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) {
        ready = true;
        break;
      }
      struct pollfd p = {watch, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) break;
      char buf[4096];
      if (read(watch, buf, sizeof buf) <= 0) break;
    }
    close(watch);
    ASSERT_TRUE(ready) << "weston did not create " << socket;
    g_setenv("WAYLAND_DISPLAY", "panel-test", TRUE);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK could not open the Wayland display";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!runtime_.empty()) {
      // The runtime folder holds only the socket and its lock.
      for (const char *name : {"panel-test", "panel-test.lock"})
        g_unlink((runtime_ + "/" + name).c_str());
      g_rmdir(runtime_.c_str());
    }
  }

 private:
  pid_t pid_ = -1;
  std::string runtime_;
};

// gtest owns registered environments.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new WestonEnvironment);

}  // namespace
