// The host's two submission entry points: printing the file the panel was
// opened for, and storing the options as the printer's defaults. Both run
// the CUPS command-line programs through the job submission code with the
// options of the controller's store.
#include "panel/controller/controller.h"
#include "panel/uictltelvr.h"

extern "C" {

int PrintFile(void) {
  if (g_kelpan_data == nullptr || g_kelpan_data->file_name == nullptr) return -1;
  return exec_lpr(g_kelpan_data, 1) == 0 ? 0 : -1;
}

int SavePrinterData(void) {
  if (g_kelpan_data == nullptr) return -1;
  return exec_lpr(g_kelpan_data, 0) == 0 ? 0 : -1;
}

}  // extern "C"
