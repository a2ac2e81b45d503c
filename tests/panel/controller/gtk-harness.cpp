// Xvfb start-up and main-loop helpers for the panel's GUI tests.
#include "tests/panel/controller/gtk-harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace telv::panel::test {
namespace {

// Runs a private Xvfb as a child process and gives tests ways to act from inside GTK main loops.
// This variable holds the child's pid from StartDisplay until StopDisplay, and -1 when there is
// none. StartDisplay must succeed before any widget helper is used. WhenShown builds on WhenReady,
// whose steps run only while some main loop is running.
pid_t g_xvfb = -1;

}  // namespace

bool StartDisplay(std::string *why) {
  // GTK must not talk to a desktop session of the machine.
  g_setenv("GDK_BACKEND", "x11", TRUE);
  g_setenv("GTK_A11Y", "none", TRUE);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  g_unsetenv("WAYLAND_DISPLAY");
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "pipe failed";
    return false;
  }
  g_xvfb = fork();
  if (g_xvfb < 0) {
    *why = "fork failed";
    return false;
  }
  if (g_xvfb == 0) {
    // The X server ends with the test program, also when the test crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    // The write end stays open across exec because pipe() does not set close-on-exec, so Xvfb can
    // be given its plain number.
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
           "1280x1024x24", static_cast<char *>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent must drop its copy of the write end; otherwise read would never report end of file
  // if Xvfb died early.
  close(fds[1]);
  // Xvfb writes the display number once it accepts clients.
  char buf[32] = {};
  ssize_t n = 0, got = 0;
  // The number may arrive in pieces, so reading goes on until a newline, end of file, an error or
  // 31 bytes.
  while (got < static_cast<ssize_t>(sizeof buf) - 1 &&
         (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0) {
    got += n;
    if (buf[got - 1] == '\n') break;
  }
  close(fds[0]);
  if (got <= 0) {
    *why = "Xvfb did not start";
    StopDisplay();
    return false;
  }
  // The newline is cut off: "99\n" gives got = 3 and the display ":99".
  std::string display = ":" + std::string(buf, got - (buf[got - 1] == '\n' ? 1 : 0));
  g_setenv("DISPLAY", display.c_str(), TRUE);
  if (!gtk_init_check(nullptr, nullptr)) {
    *why = "gtk_init failed on " + display;
    StopDisplay();
    return false;
  }
  return true;
}

void StopDisplay() {
  // The guard matters because kill with pid -1 would signal every process the user may signal.
  if (g_xvfb > 0) {
    kill(g_xvfb, SIGTERM);
    waitpid(g_xvfb, nullptr, 0);
  }
  g_xvfb = -1;
}

void WhenReady(std::function<bool()> ready, std::function<void()> action) {
  struct Step {
    std::function<bool()> ready;
    std::function<void()> action;
  };
  // The idle source owns the step and frees it when the source is removed.
  Step *step = std::make_unique<Step>(Step{std::move(ready), std::move(action)}).release();
  // Low priority lets redraws go first. The condition is tested again on each idle pass, and GLib
  // does not re-enter a source that is being dispatched, so an action that runs a nested loop is
  // not started twice.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto *s = static_cast<Step *>(data);
        if (!s->ready()) return G_SOURCE_CONTINUE;
        s->action();
        return G_SOURCE_REMOVE;
      },
      step, [](gpointer data) { std::unique_ptr<Step> owned(static_cast<Step *>(data)); });
}

void WhenShown(GtkWidget *window, std::function<void()> action) {
  WhenReady([window] { return gtk_widget_get_mapped(window) != FALSE; }, std::move(action));
}

guint ArmWatchdog(unsigned seconds, const char *what) {
  // Only the pointer is kept, so the text must outlive the timer. Aborting is the way out because
  // a stuck nested loop would not return to the test.
  return g_timeout_add_seconds(
      seconds,
      [](gpointer data) -> gboolean {
        std::fprintf(stderr, "watchdog: %s did not finish\n", static_cast<const char *>(data));
        ADD_FAILURE() << "watchdog: " << static_cast<const char *>(data);
        std::abort();
      },
      const_cast<char *>(what));
}

void DisarmWatchdog(guint id) {
  g_source_remove(id);
}

void DrainMainLoop() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

bool DrawToPng(GtkWidget *widget, const std::string &path) {
  // Lay out whatever changed since the last frame before drawing.
  if (GTK_IS_CONTAINER(widget)) gtk_container_check_resize(GTK_CONTAINER(widget));
  int w = gtk_widget_get_allocated_width(widget);
  int h = gtk_widget_get_allocated_height(widget);
  // GTK reports 1x1 for a widget that has not been allocated a size yet, so there is nothing to
  // draw.
  if (w <= 1 || h <= 1) return false;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t *cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace telv::panel::test
