// Stand-ins for the three calls that the option store makes into the
// dialog controller. The controller replaces this file with the real
// snapshot handling and button events; until then a store has no saved
// snapshots and button events change nothing.
#include "panel/uictltelvr.h"

extern "C" {

TELV_EXPORT int CreateSaveOptions(KelpanData *store) {
  return store ? 0 : -1;
}

TELV_EXPORT void DeleteSaveOptions(KelpanData *store) {
  if (store) store->save_data = nullptr;
}

TELV_EXPORT void BottomEvent(KelpanData *, int, const char *) {}

}  // extern "C"
