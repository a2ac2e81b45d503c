// The main window of telv-settings: the CUPS queues, and buttons that open
// the settings panel for the chosen queue, print a file with those settings
// and store them as the queue's defaults.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace telv::settings {

// The widget name of the main window; the panel's description names it as
// the parent of the main settings dialog.
inline constexpr const char *kWindowName = "TelvSettingsWindow";

// The queues that the scheduler offers, the default first; empty when there
// is none or the scheduler does not answer.
std::vector<std::string> ListQueues();

// Builds the main window for `app` (may be null in tests) showing `queues`,
// with `queue` selected when it is among them and `file` (may be empty) as
// the file to print. Returns null after showing `error` when the panel
// cannot start for the queue.
GtkWidget *CreateSettingsWindow(GtkApplication *app, const std::vector<std::string> &queues,
                                const std::string &queue, const std::string &file);

// The message shown when there is no queue.
const char *NoQueueMessage();

}  // namespace telv::settings
