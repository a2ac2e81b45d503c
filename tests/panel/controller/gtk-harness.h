// Real GTK 3 for tests: a private X server (Xvfb) started for the test
// program, and helpers that drive dialogs from idle callbacks while the code
// under test runs its nested main loops, with a watchdog instead of sleeps.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace telv::panel::test {

// Starts Xvfb on a free display, points DISPLAY at it and initialises GTK.
// Returns false (with a reason) when that is impossible.
bool StartDisplay(std::string *why);
// Stops the X server started by StartDisplay.
void StopDisplay();

// Runs `action` from an idle callback once `ready` holds (checked at idle
// priority, so it runs inside whatever nested loop is running then).
void WhenReady(std::function<bool()> ready, std::function<void()> action);

// Runs `action` once the window `window` is shown.
void WhenShown(GtkWidget *window, std::function<void()> action);

// Fails the test and ends the program when the loop is still busy after
// `seconds`; returns a handle for DisarmWatchdog.
guint ArmWatchdog(unsigned seconds, const char *what);
void DisarmWatchdog(guint id);

// Lets pending idle and redraw work run to completion.
void DrainMainLoop();

// Draws a widget (and its children) into a PNG file.
bool DrawToPng(GtkWidget *widget, const std::string &path);

}  // namespace telv::panel::test
