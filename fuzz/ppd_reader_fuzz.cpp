// Fuzzes the settings panel's PPD reader: both passes over arbitrary text,
// the initial constraint marks, then the value string of every ID the model
// offers and a selection of each item's last choice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "panel/model/model-private.h"

using namespace telv::panel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);

  KelpanData store{};
  store.ppd_opt = static_cast<PPDOptions *>(std::calloc(1, sizeof(PPDOptions)));
  init_ppd_defaults(store.ppd_opt);
  store.ppd_opt->items_list = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
  if (parse_ppd_lines(store.ppd_opt, lines) >= 0) {
    InitUIDisable(&store);
    SetDefaultOptIfAllOptConflict(&store);
    char *ids = GetAllOptionID(&store);
    for (const char *p = ids; p && *p;) {
      std::free(kelpanGetData(&store, std::atoi(p)));
      const char *comma = std::strchr(p, ',');
      p = comma ? comma + 1 : nullptr;
    }
    std::free(ids);
    for (UIItemsList *item = store.ppd_opt->items_list; item; item = item->next) {
      UIOptionList *last = item->opt_lists;
      while (last && last->next) last = last->next;
      if (item->name && last && last->key)
        std::free(kelpanSetData(&store, ToID(item->name), last->key));
    }
    std::free(kelpanGetValue(&store, nullptr));
  }
  FreePPDOptions(store.ppd_opt);
  std::free(store.update_option);
  return 0;
}
