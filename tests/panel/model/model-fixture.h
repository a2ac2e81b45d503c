// A store around a PPD text or file for the model tests: the reader's two
// passes and the initial constraint marks, without CUPS.
#ifndef TELV_TESTS_PANEL_MODEL_FIXTURE_H
#define TELV_TESTS_PANEL_MODEL_FIXTURE_H

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panel/model/model-private.h"

namespace telv::panel::test {

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> split(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Owns a store whose model was read from `text` (no CUPS, no PPD copy).
class Model {
 public:
  explicit Model(const std::string &text) {
    store_.ppd_opt = static_cast<PPDOptions *>(std::calloc(1, sizeof(PPDOptions)));
    init_ppd_defaults(store_.ppd_opt);
    store_.ppd_opt->items_list = static_cast<UIItemsList *>(std::calloc(1, sizeof(UIItemsList)));
    result_ = parse_ppd_lines(store_.ppd_opt, split(text));
    InitUIDisable(&store_);
    SetDefaultOptIfAllOptConflict(&store_);
  }
  ~Model() {
    FreePPDOptions(store_.ppd_opt);
    DeleteCupsOptions(store_.cups_opt);
    std::free(store_.update_option);
  }
  Model(const Model &) = delete;
  Model &operator=(const Model &) = delete;

  KelpanData *store() { return &store_; }
  PPDOptions *ppd() { return store_.ppd_opt; }
  UIItemsList *items() { return store_.ppd_opt->items_list; }
  int result() const { return result_; }

  // kelpanGetData as a std::string ("(absent)" for NULL).
  std::string get(int id) { return take(kelpanGetData(&store_, id)); }
  std::string set(int id, const char *value) { return take(kelpanSetData(&store_, id, value)); }

  static std::string take(char *p) {
    std::string s = p ? p : "(absent)";
    std::free(p);
    return s;
  }

 private:
  KelpanData store_{};
  int result_ = 0;
};

// The choice keywords of an item, in order.
inline std::vector<std::string> choices(UIItemsList *items, const char *name) {
  std::vector<std::string> keys;
  UIItemsList *item = FindItemsList(items, name);
  for (UIOptionList *o = item ? item->opt_lists : nullptr; o; o = o->next)
    keys.push_back(o->key ? o->key : "");
  return keys;
}

// "key=option" of a constraint or rule list.
inline std::vector<std::string> pairs(UIConstList *list) {
  std::vector<std::string> out;
  for (; list; list = list->next)
    out.push_back(std::string(list->key) + "=" + (list->option ? list->option : ""));
  return out;
}

}  // namespace telv::panel::test

#endif
