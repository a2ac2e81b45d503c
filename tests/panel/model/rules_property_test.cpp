// The invariant of the disable counts, checked over seeded random change
// sequences: after every change each choice's count equals the count of a
// store rebuilt from the same current choices, UI values and CUPS options;
// no count is ever negative; and a change followed by its reversal (without
// moving other items) restores every count. A failure prints the seed and
// the shortest failing sequence found by removing steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules-fixture.h"

using namespace telv::panel;
using namespace telv::panel::test;

namespace {

enum class Kind {
  SetById,      // kelpanSetData with the item's ID (composite setters included)
  Select,       // UpdatePPDData
  Cancel,       // UpdatePPDDataForCancel
  Priority,     // UpdatePPDData_Priority
  ToDefault,    // UpdatePPDDataForDefault
  Revert,       // a change without propagation and its reversal
  Cups,         // kelpanSetData of a CUPS option the built-in rules watch
  UIValue,      // kelpanSetValue
  AllConflict,  // SetDefaultOptIfAllOptConflict
  Device,       // kelpanSetData of what the device reports (brands, profiles),
                // done on the reference store too, whose choices it changes
  Brand,        // kelpanSetData of a current brand or a custom paper size
};

struct Step {
  Kind kind;
  std::string key;
  std::string value;
  int id = 0;
};

std::string describe(const Step &s) {
  static const char *const names[] = {"set-by-id",    "select",     "cancel",       "priority",
                                      "default",      "revert",     "cups-set",     "ui-value",
                                      "all-conflict", "device-set", "brand-or-size"};
  std::ostringstream out;
  out << names[static_cast<int>(s.kind)] << "(" << (s.id ? std::to_string(s.id) + " " : "") << s.key
      << (s.value.empty() ? "" : " = " + s.value) << ")";
  return out.str();
}

// Values the steps draw from: geometry around the rules' thresholds, device
// classes, copies, N-up labels and orientations.
const char *const kPaperLengths[] = {"200", "300", "419.5", "500",  "595.2",
                                     "600", "842", "900",   "1300", "1400"};
const char *const kClasses[] = {"0", "1", "2", "3", "4", "9", "13", "14", "17", "18", "19"};
const char *const kCopies[] = {"1", "3"};
const char *const kNup[] = {"1 Page per Sheet", "2 Page per Sheet", "4 Page per Sheet"};
const char *const kOrientations[] = {"3", "4", "5", "6"};
// The key of a device step whose value is absent.
const char *const kAbsent = "(absent)";

// What the device may report: brand lists (with a device brand of each
// shape), profile names, and the removal of both.
const char *const kDeviceReports[][2] = {
    {"1049", "ID:65536,NAME:Dev Tab,WEIGHT:120,SURFACE:0,SHAPE:2,COLOR:0"},
    {"1049", "ID:65537,NAME:Dev Plain,WEIGHT:70,SURFACE:0,SHAPE:0,COLOR:0"},
    {"1049", nullptr},
    {"1059", "M1,M2"},
    {"1059", "M2"},
    {"1062", "P1,P2"},
    {"1062", "P2"},
    {"1062", nullptr},
};
// Current brands (one with fields that differ from the list's) and paper
// sizes, custom ones among them.
const char *const kBrandOrSize[][2] = {
    {"1050", "ID:2,NAME:ENVELOPE,WEIGHT:90,SURFACE:0,SHAPE:2,COLOR:0"},
    {"1050", "ID:1,NAME:PLAIN,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0"},
    {"1050", "ID:3,NAME:BOND,WEIGHT:1,SURFACE:0,SHAPE:0,COLOR:0"},
    {"1050", "ID:65536,NAME:Dev Tab,WEIGHT:120,SURFACE:0,SHAPE:2,COLOR:0"},
    {"1", "Custom.400x600"},
    {"1", "Custom.600x1300"},
    {"1", "Custom.400x600"},
    {"1", "A4"},
};
const char *const kComposite[][2] = {
    {"207", "Fold + Trim"},
    {"207", "Saddle Stitch"},
    {"207", "None"},
    {"251", "C-fold"},
    {"251", "Nothing"},
    {"252", "2-sided Printing"},
    {"252", "Booklet Printing"},
    {"252", "1-sided Printing"},
    {"1001", "true"},
    {"1002", "1"},
    {"1002", "2"},
};

class Generator {
 public:
  Generator(KelpanData *store, unsigned seed) : rng_(seed) {
    for (UIItemsList *i = store->ppd_opt->items_list; i; i = i->next) {
      std::vector<std::string> choices;
      for (UIOptionList *o = i->opt_lists; o; o = o->next) choices.push_back(o->key);
      items_.push_back({i->name, choices});
    }
    for (UIValueList *v = store->ppd_opt->uivalue; v; v = v->next) ui_values_.push_back(v->key);
  }

  Step next() {
    int roll = pick(100);
    const Item &item = items_[pick(items_.size())];
    std::string choice = item.choices.empty() ? "" : item.choices[pick(item.choices.size())];
    if (roll < 25) return {Kind::SetById, item.name, choice, ToID(item.name.c_str())};
    if (roll < 45) return {Kind::Select, item.name, choice};
    if (roll < 52) return {Kind::Cancel, item.name, choice};
    if (roll < 58) return {Kind::Priority, item.name, choice};
    if (roll < 62) return {Kind::ToDefault, item.name, ""};
    if (roll < 70) return {Kind::Revert, item.name, choice};
    if (roll < 80) return cups_step();
    if (roll < 88 && !ui_values_.empty()) return ui_step();
    if (roll < 91) {
      const auto &d = kDeviceReports[pick(std::size(kDeviceReports))];
      return {Kind::Device, d[1] ? "" : kAbsent, d[1] ? d[1] : "", std::atoi(d[0])};
    }
    if (roll < 94) {
      const auto &b = kBrandOrSize[pick(std::size(kBrandOrSize))];
      return {Kind::Brand, "", b[1], std::atoi(b[0])};
    }
    if (roll < 97) {
      const auto &c = kComposite[pick(std::size(kComposite))];
      return {Kind::SetById, "", c[1], std::atoi(c[0])};
    }
    return {Kind::AllConflict, "", ""};
  }

 private:
  struct Item {
    std::string name;
    std::vector<std::string> choices;
  };
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  Step cups_step() {
    switch (pick(3)) {
      case 0:
        return {Kind::Cups, "QXCopies", kCopies[pick(2)], ID_QXCOPIES};
      case 1:
        return {Kind::Cups, "number-up", kNup[pick(3)], ID_NUMBER_UP};
      default:
        return {Kind::Cups, "orientation-requested", kOrientations[pick(4)], 2006};
    }
  }
  Step ui_step() {
    const std::string &name = ui_values_[pick(ui_values_.size())];
    bool is_class = name.find("UIConf") != std::string::npos;
    const char *value = is_class ? kClasses[pick(std::size(kClasses))]
                                 : kPaperLengths[pick(std::size(kPaperLengths))];
    return {Kind::UIValue, name, value};
  }
  std::mt19937 rng_;
  std::vector<Item> items_;
  std::vector<std::string> ui_values_;
};

// Applies one step; for a revert step also checks that the counts came back.
// A device report changes the choices themselves and is made on the
// reference store as well.
bool apply(KelpanData *store, KelpanData *reference, const Step &s, std::string *why) {
  const char *key = s.key.c_str();
  const char *value = s.value.c_str();
  switch (s.kind) {
    case Kind::SetById:
    case Kind::Cups:
    case Kind::Brand:
      std::free(kelpanSetData(store, s.id, value));
      break;
    case Kind::Device:
      for (KelpanData *st : {store, reference})
        std::free(kelpanSetData(st, s.id, s.key == kAbsent ? nullptr : value));
      break;
    case Kind::Select:
      UpdatePPDData(store, key, value);
      break;
    case Kind::Cancel:
      UpdatePPDDataForCancel(store, key, value);
      break;
    case Kind::Priority:
      UpdatePPDData_Priority(store, key, value);
      break;
    case Kind::ToDefault:
      UpdatePPDDataForDefault(store, key);
      break;
    case Kind::UIValue:
      std::free(kelpanSetValue(store, key, value));
      break;
    case Kind::AllConflict:
      SetDefaultOptIfAllOptConflict(store);
      break;
    case Kind::Revert: {
      auto before = counts(store);
      std::string old = current(store, key);
      if (old.empty()) break;
      UpdatePPDDataForCancel(store, key, value);
      UpdatePPDDataForCancel(store, key, old.c_str());
      if (counts(store) != before) {
        *why = "counts differ after " + s.key + " went to " + s.value + " and back to " + old;
        return false;
      }
      break;
    }
  }
  return true;
}

// Rebuilds `reference` from the live store's state and compares counts.
bool consistent(KelpanData *live, KelpanData *reference, std::string *why) {
  PPDOptions *r = reference->ppd_opt;
  for (UIItemsList *i = r->items_list; i; i = i->next) {
    const char *c = FindCurrOpt(live->ppd_opt->items_list, i->name);
    i->current_option = c ? FindOptions(i->opt_lists, c) : nullptr;
  }
  for (UIValueList *v = live->ppd_opt->uivalue; v; v = v->next)
    if (UIValueList *rv = FindUIValueList(r->uivalue, v->key)) set_text(&rv->value, v->value);
  for (CupsOptVal *o = live->cups_opt->common->option; o; o = o->next)
    if (CupsOptVal *ro = GetCupsOptVal(reference->cups_opt->common->option, o->option))
      set_text(&ro->value, o->value);
  // The current main brand, by its place in the (equal) brand lists.
  if (MediaBrand *lm = live->ppd_opt->media_brand) {
    MediaBrand *rm = r->media_brand;
    rm->current_brand = nullptr;
    for (MediaBrandItem *lb = lm->brand_list, *rb = rm->brand_list; lb && rb;
         lb = lb->next, rb = rb->next)
      if (lb == lm->current_brand) rm->current_brand = rb;
  }
  ResetUIDisable(reference);
  AllUpdatePPDData(reference);
  auto got = counts(live);
  auto want = counts(reference);
  // The choices of the device-reported profile items count too.
  for (auto [store, out] : {std::pair{live, &got}, std::pair{reference, &want}})
    for (UIItemsList *i = store->ppd_opt->profile_items; i; i = i->next)
      for (UIOptionList *o = i->opt_lists; o; o = o->next)
        (*out)[std::string("profile:") + i->name + "/" + o->key] = o->disable;
  for (const auto &[choice, n] : got) {
    if (n < 0) {
      *why = choice + " has the negative count " + std::to_string(n);
      return false;
    }
    if (n != want[choice]) {
      *why = choice + " counts " + std::to_string(n) + ", a rebuild gives " +
             std::to_string(want[choice]);
      return false;
    }
  }
  return true;
}

// Replays a sequence on a fresh store: the index of the first failing step,
// or -1.
int replay(const std::string &path, const std::vector<Step> &steps, std::string *why) {
  Store live = load_store(path);
  Store reference = load_store(path);
  if (!live || !reference) {
    *why = "cannot load " + path;
    return 0;
  }
  if (!consistent(live.get(), reference.get(), why)) return 0;
  for (std::size_t k = 0; k < steps.size(); ++k)
    if (!apply(live.get(), reference.get(), steps[k], why) ||
        !consistent(live.get(), reference.get(), why))
      return static_cast<int>(k);
  return -1;
}

// Removes steps one at a time while the sequence still fails.
std::vector<Step> shrink(const std::string &path, std::vector<Step> steps) {
  std::string why;
  bool removed = true;
  while (removed) {
    removed = false;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      std::vector<Step> shorter = steps;
      shorter.erase(shorter.begin() + static_cast<long>(k));
      if (replay(path, shorter, &why) >= 0) {
        steps = shorter;
        removed = true;
        break;
      }
    }
  }
  return steps;
}

struct PropertyCase {
  const char *ppd;
  bool from_data;  // one of the PPDs this system ships
};

void PrintTo(const PropertyCase &c, std::ostream *out) {
  *out << c.ppd;
}

std::string path_of(const PropertyCase &c) {
  return c.from_data ? std::string(TEST_DATA_PPD) + "/" + c.ppd : fixture(c.ppd);
}

class CountInvariant : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(CountInvariant, HoldsOverRandomChangeSequences) {
  const std::string path = path_of(GetParam());
  std::vector<unsigned> seeds = {1, 2, 3, 20261218};
  if (const char *extra = std::getenv("TELV_RULES_SEED"))
    seeds = {static_cast<unsigned>(std::atoi(extra))};
  constexpr int kSteps = 1500;
  for (unsigned seed : seeds) {
    Store live = load_store(path);
    Store reference = load_store(path);
    ASSERT_TRUE(live && reference) << path;
    std::string why;
    ASSERT_TRUE(consistent(live.get(), reference.get(), &why)) << "after loading: " << why;
    Generator gen(live.get(), seed);
    std::vector<Step> steps;
    for (int k = 0; k < kSteps; ++k) {
      steps.push_back(gen.next());
      if (apply(live.get(), reference.get(), steps.back(), &why) &&
          consistent(live.get(), reference.get(), &why))
        continue;
      std::vector<Step> shortest = shrink(path, steps);
      std::ostringstream seq;
      for (const Step &s : shortest) seq << "  " << describe(s) << "\n";
      FAIL() << GetParam().ppd << ", seed " << seed << ", step " << k << ": " << why
             << "\nshortest failing sequence:\n"
             << seq.str();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ppds, CountInvariant,
                         ::testing::Values(PropertyCase{"rules-rich.ppd", false},
                                           PropertyCase{"rules-cycle.ppd", false},
                                           PropertyCase{"device-rules.ppd", false},
                                           PropertyCase{"morvek-cx5580.ppd", true},
                                           PropertyCase{"morvek-lx4220.ppd", true}),
                         [](const auto &info) {
                           std::string name = info.param.ppd;
                           for (char &c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
