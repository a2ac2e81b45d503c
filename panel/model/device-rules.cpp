// Built-in device rules: limits of the paper path for custom sizes by device
// class, paper-source and duplex limits, profile dependencies, N-up against
// inserts and covers, stapling against landscape output on heavy paper,
// interleaf paper against copies, and the media brand and line-text rules.
// Each group is switched on by one bit of the PPD's UI configuration flag;
// the last two are always on.
//
// The rules are data tables read by a few small functions. Each rule's marks
// are a function of the store's current state (current choices, UI values,
// CUPS options); the store keeps the set of marks now applied and, whenever
// something may have changed, applies exactly the difference. A rule is thus
// an on/off contribution: it can never be withdrawn with other choices than
// it was applied with, whatever changed in between.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "panel/model/model-private.h"
#include "panel/model/rules-private.h"

struct DeviceRuleMarks {
  // (in the profile items?, key, choice) -> times applied.
  std::map<std::tuple<bool, std::string, std::string>, int> applied;
};

using namespace telv::panel;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A closed, half-open or open interval of points.
struct Range {
  double lo, hi;
  bool lo_open, hi_open;
  bool has(double x) const { return (lo_open ? x > lo : x >= lo) && (hi_open ? x < hi : x <= hi); }
};
constexpr Range in(double lo, double hi) {
  return {lo, hi, false, false};
}  // lo <= x <= hi
constexpr Range below(double lo, double hi) {
  return {lo, hi, false, true};
}  // lo <= x < hi
constexpr Range above(double lo, double hi) {
  return {lo, hi, true, false};
}  // lo < x <= hi
constexpr Range any = {-kInf, kInf, false, false};

// What a rule does when it fires.
enum class Op {
  Off,        // disable (key, choice)
  FeedBoth,   // MarkDisableFeedCustom with mode "Both"
  FeedFalse,  // MarkDisableFeedCustom with mode "False"
  DuplexOff,  // the duplex choices of `Duplex`, by duplex style
};
struct Effect {
  Op op;
  const char *key;
  const char *choice;
};
constexpr Effect off(const char *key, const char *choice) {
  return {Op::Off, key, choice};
}
constexpr Effect kFT = off("QXFeedCustomHorizontally", "True");
constexpr Effect kD = off("QXDuplex", "True");
constexpr Effect kFCBoth = {Op::FeedBoth, nullptr, nullptr};
constexpr Effect kFCFalse = {Op::FeedFalse, nullptr, nullptr};
constexpr Effect kCas1 = off("InputSlot", "Cas1");
constexpr Effect kCas2 = off("InputSlot", "Cas2");
constexpr Effect kCas3 = off("InputSlot", "Cas3");
constexpr Effect kCas4 = off("InputSlot", "Cas4");
constexpr Effect kAuto = off("InputSlot", "Auto");
constexpr Effect kDupFront = off("QXDuplex", "DuplexFront");
constexpr Effect kDupBack = off("QXDuplex", "DuplexBack");
constexpr Effect kRes1200 = off("Resolution", "1200");
constexpr Effect kNoColor = off("QXColorMode", "color");
constexpr Effect kCoatPage = off("QXOverlay", "ClearCoatingEntirePage");
constexpr Effect kCoatForm = off("QXOverlay", "ClearCoatingForm");

// When a rule fires, in terms of the paper geometry.
enum class When {
  Always,
  LS,         // S in a and L in b
  OutsideWH,  // not (W in a and H in b)
  EitherWH,   // W in a or H in b
  UnionWH,    // (W in a and H in b) or (W in c and H in d)
  Elongated,  // H >= E (never without E)
  W,          // W in a
  S,          // S in a
  L,          // L in a
};

struct Geometry {
  double w, h, s, l;
  bool has_e;
  double e;
};

struct Test {
  When when;
  Range a = any, b = any, c = any, d = any;
  bool holds(const Geometry &g) const {
    switch (when) {
      case When::Always:
        return true;
      case When::LS:
        return a.has(g.s) && b.has(g.l);
      case When::OutsideWH:
        return !(a.has(g.w) && b.has(g.h));
      case When::EitherWH:
        return a.has(g.w) || b.has(g.h);
      case When::UnionWH:
        return (a.has(g.w) && b.has(g.h)) || (c.has(g.w) && d.has(g.h));
      case When::Elongated:
        return g.has_e && g.h >= g.e;
      case When::W:
        return a.has(g.w);
      case When::S:
        return a.has(g.s);
      case When::L:
        return a.has(g.l);
    }
    return false;
  }
};

// One rule of a device class. Rules of a class with `first_match` set form
// an if/else-if chain (the first that holds fires); the others fire on
// their own.
struct SizeRule {
  int device_class;
  bool first_match;
  Test test;
  std::vector<Effect> effects;
};

// Custom page size limits by device class (flag bit 1, QXUIConfCustomSize),
// evaluated while PageSize is "Custom".
const std::vector<SizeRule> kCustomSizeRules = {
    {1,
     false,
     {When::OutsideWH, in(595, 842), in(419, 1224)},
     {{Op::DuplexOff, nullptr, nullptr}, kCas2, kCas3, kCas4}},
    {2,
     false,
     {When::OutsideWH, in(297.638, 864.568), in(515.906, 1296.001)},
     {kDupFront, kDupBack}},
    {3, false, {When::OutsideWH, in(419, 612), in(595, 1008)}, {kCas1, kCas2}},
    {4, false, {When::Always}, {kCas1}},
    {4, true, {When::LS, in(419, 842), in(595.2, 842)}, {kFCBoth}},
    {4, true, {When::LS, in(595.2, 842), above(842, 1224)}, {kFT}},
    {4, true, {When::L, in(595.2, 1224)}, {kCas2, kCas3, kCas4, kD, kFT}},
    {4, true, {When::Always}, {kCas2, kCas3, kCas4, kD, kFT}},
    {4, false, {When::L, above(1296, kInf)}, {kRes1200}},
    {5, false, {When::Elongated}, {kNoColor}},
    {6, false, {When::Elongated}, {kNoColor, kRes1200, kCoatPage, kCoatForm}},
    {7,
     false,
     {When::OutsideWH, in(297.638, 864.568), in(515.906, 1296.001)},
     {kDupFront, kDupBack}},
    {7, false, {When::Elongated}, {kRes1200}},
    {8,
     false,
     {When::OutsideWH, in(515.906, 936.001), in(515.906, 1382.458)},
     {kDupFront, kDupBack}},
    {9, false, {When::OutsideWH, in(419.528, 884.409), in(595.276, 1224)}, {kDupFront, kDupBack}},
    {9, false, {When::Elongated}, {kRes1200, off("QXStaple", "True")}},
    {10, false, {When::EitherWH, below(216, 419.5), below(360, 595.2)}, {kCas1, kCas2}},
    {11, false, {When::Elongated}, {kRes1200, kCoatPage, kCoatForm}},
    {12, false, {When::OutsideWH, in(283.4, 612), in(419.5, 1008)}, {kCas1, kCas2}},
    {13, true, {When::LS, in(419.5, 842), in(595.2, 842)}, {kFCBoth}},
    {13, true, {When::LS, in(595.2, 842), above(842, 1224)}, {kFT}},
    {13, true, {When::Always}, {kCas1, kCas2, kD, kFT}},
    {14, true, {When::LS, in(595.2, 842), in(595.2, 1224)}, {}},
    {14, true, {When::LS, below(419.5, 515.9), in(595.2, 842)}, {kAuto}},
    {14, true, {When::LS, below(515.9, 595.2), in(595.2, 842)}, {}},
    {14, true, {When::LS, in(419.5, 842), in(515.9, 1224)}, {kCas2, kCas3, kCas4}},
    {14, true, {When::LS, below(283.4, 419.5), in(515.9, 1224)}, {kCas2, kCas3, kCas4, kD}},
    {14,
     true,
     {When::LS, in(595.2, 842), in(1296.2, 3401)},
     {kCas1, kCas2, kCas3, kCas4, kD, kRes1200, off("QXGradation", "High2"),
      off("MediaType", "Envelope")}},
    {14, true, {When::Always}, {kCas1, kCas2, kCas3, kCas4, kD}},
    {14, false, {When::S, above(850.4, kInf)}, {kRes1200}},
    {15, false, {When::Elongated}, {kDupFront, kDupBack, kRes1200, kCoatPage, kCoatForm}},
    {16, false, {When::EitherWH, below(216, 297.6), below(360, 419.5)}, {kCas1, kCas2}},
    {17, false, {When::OutsideWH, in(419.528, 842), in(515.906, 1275.591)}, {kDupFront, kDupBack}},
    {17, false, {When::W, above(850.393, kInf)}, {kRes1200}},
    {18,
     false,
     {When::UnionWH, below(216, 538.867), in(419.528, 1008), in(538.867, 612),
      in(419.528, 769.323)},
     {off("QXOutputAdjustment", "False")}},
    {19, false, {When::OutsideWH, in(419.528, 841.89), in(595.276, 1224)}, {kDupFront, kDupBack}},
    {19,
     false,
     {When::Elongated},
     {kDupFront, kDupBack, off("MediaType", "ENVELOPE"), off("MediaType", "ENVELOPEH"), kRes1200}},
    {20, false, {When::Elongated}, {kDupFront, kDupBack}},
};

// A paper-source rule (flag bit 2, QXUIConfInputSlot): fires while the
// current InputSlot is one of `slots`; the rules of one (class, slots) row
// group form an if/else-if chain.
struct SlotRule {
  int device_class;
  std::vector<const char *> slots;
  Test test;
  std::vector<Effect> effects;
};

const std::vector<const char *> kCassettes = {"Cas1", "Cas2", "Cas3", "Cas4", "Auto"};
const std::vector<const char *> kCas234 = {"Cas2", "Cas3", "Cas4"};

// Class 1, then classes 2 and 3, which differ only in the width T that
// separates the narrowest papers.
std::vector<SlotRule> make_slot_rules() {
  std::vector<SlotRule> r = {
      {1, kCassettes, {When::LS, below(-kInf, 419), in(595.2, 842)}, {kFCBoth}},
      {1, kCassettes, {When::LS, in(595.2, kInf), in(595.2, 842)}, {kFCBoth}},
      {1, kCassettes, {When::L, in(595.2, 842)}, {kFCFalse}},
      {1, {"Manual"}, {When::L, in(595.2, 842)}, {kFCBoth}},
  };
  for (int cls : {2, 3}) {
    double t = cls == 3 ? 340.1 : 360;
    std::vector<SlotRule> c = {
        {cls, {"Auto"}, {When::L, below(-kInf, 360)}, {kFT}},
        {cls, {"Auto"}, {When::L, above(842, kInf)}, {kFT}},
        {cls, {"Auto"}, {When::LS, below(216, t), below(360, 515.9)}, {kFT}},
        {cls, {"Auto"}, {When::LS, in(t, 515.9), below(360, 515.9)}, {kFCBoth}},
        {cls, {"Auto"}, {When::LS, below(216, 515.9), below(515.9, 595.2)}, {kFT}},
        {cls, {"Auto"}, {When::LS, below(515.9, 595.2), below(515.9, 595.2)}, {kFCBoth}},
        {cls, {"Auto"}, {When::LS, below(216, 419.5), in(595.2, 842)}, {kFT}},
        {cls, {"Auto"}, {When::LS, below(515.9, 595.2), in(595.2, 842)}, {kFCFalse}},
        {cls, {"Auto"}, {When::LS, in(595.2, kInf), in(595.2, 842)}, {kFCBoth}},
        {cls, {"Manual"}, {When::LS, below(216, t), below(360, 515.9)}, {kD, kFT}},
        {cls, {"Manual"}, {When::LS, in(t, 515.9), below(360, 515.9)}, {kD, kFCBoth}},
        {cls, {"Manual"}, {When::LS, below(216, t), in(515.9, 842)}, {kD, kFT}},
        {cls, {"Manual"}, {When::LS, below(t, 419.5), in(515.9, 842)}, {kD, kFCBoth}},
        {cls, {"Manual"}, {When::LS, below(419.5, 842), in(515.9, 842)}, {kFCBoth}},
        {cls, {"Manual"}, {When::LS, below(216, 419.5), above(842, 1224)}, {kD, kFT}},
        {cls, {"Manual"}, {When::LS, in(419.5, 842), above(842, 1224)}, {kFT}},
        {cls, {"Manual"}, {When::LS, above(842, 907.1), above(842, 1224)}, {kD, kFT}},
        {cls, {"Manual"}, {When::LS, in(216, 907.1), above(1224, 1296)}, {kD, kFT}},
        {cls, {"Manual"}, {When::LS, in(595.2, 842), above(1296, 3401)}, {kD, kFT}},
        {cls, {"Cas1"}, {When::LS, below(283.4, 419.5), in(515.9, 842)}, {kD, kFT}},
        {cls, {"Cas1"}, {When::LS, below(419.5, 515.9), in(515.9, 842)}, {kFT}},
        {cls, {"Cas1"}, {When::LS, in(515.9, kInf), in(515.9, 842)}, {kFCBoth}},
        {cls, {"Cas1"}, {When::LS, below(283.4, 419.5), above(842, 1224)}, {kD, kFT}},
        {cls, {"Cas1"}, {When::LS, in(419.5, 842), above(842, 1224)}, {kFT}},
        {cls, kCas234, {When::LS, below(419.5, 515.9), in(595.2, 842)}, {kD, kFCFalse}},
        {cls, kCas234, {When::LS, below(515.9, 595.2), in(595.2, 842)}, {kFCFalse}},
        {cls, kCas234, {When::LS, in(595.2, kInf), in(595.2, 842)}, {kFCBoth}},
        {cls, kCas234, {When::LS, in(595.2, 842), above(842, 1224)}, {kFT}},
    };
    r.insert(r.end(), c.begin(), c.end());
  }
  return r;
}

const std::vector<SlotRule> &slot_rules() {
  static const std::vector<SlotRule> rules = make_slot_rules();
  return rules;
}

// Duplex limits for custom sizes (flag bit 3, QXUIConfQXDuplex), while
// QXDuplex is "True".
struct DuplexRule {
  int device_class;
  Test test;
  std::vector<Effect> effects;
};
const std::vector<DuplexRule> kDuplexRules = {
    {1, {When::LS, below(419, 595.2), in(595.2, 842)}, {kFCFalse}},
    {2, {When::LS, below(419, 515.9), in(515.9, 842)}, {kFT, kCas2, kCas3, kCas4}},
};

// "Every choice of an item except one" rules: the profile groups, N-up
// against covers, and the line-text priority.
struct EveryChoice {
  const char *key;
  const char *except;  // nullptr: none excepted
};

// Collects the marks the rules want now; applied as a difference later.
struct Wanted {
  KelpanData *store;
  std::map<std::tuple<bool, std::string, std::string>, int> marks;

  UIItemsList *items() { return model_items(store); }
  UIItemsList *profiles() { return store->ppd_opt->profile_items; }

  void off(const char *key, const char *choice) {
    if (FindOptionList(items(), key, choice)) ++marks[{false, key, choice}];
  }
  // Every choice of `key` (in the profile items when `profile`), except
  // the choice named `except` (any case).
  void every(bool profile, const EveryChoice &e) {
    UIItemsList *item = FindItemsList(profile ? profiles() : items(), e.key);
    if (!item) return;
    for (UIOptionList *o = item->opt_lists; o; o = o->next)
      if (!e.except || !equal_ci(o->key, e.except)) ++marks[{profile, item->name, o->key}];
  }
  void feed(const char *mode, const Geometry &g) {
    // MarkDisableFeedCustom, with the paper geometry as width and height.
    if (g.w > g.h)
      off("QXFeedCustomHorizontally", "True");
    else if (std::strcmp(mode, "False") == 0)
      off("QXFeedCustomHorizontally", "False");
  }
  void apply(const Effect &e, const Geometry &g) {
    switch (e.op) {
      case Op::Off:
        off(e.key, e.choice);
        break;
      case Op::FeedBoth:
        feed("Both", g);
        break;
      case Op::FeedFalse:
        feed("False", g);
        break;
      case Op::DuplexOff:
        if (store->ppd_opt->duplex_valuetype == 1) {
          off("Duplex", "True");
        } else {
          off("Duplex", "DuplexTumble");
          off("Duplex", "DuplexNoTumble");
        }
        break;
    }
  }
  void apply_all(const std::vector<Effect> &effects, const Geometry &g) {
    for (const Effect &e : effects) apply(e, g);
  }
};

int ui_int(KelpanData *store, const char *name) {
  const char *v = GetUIValue(store, name);
  return v ? std::atoi(v) : 0;
}

Geometry geometry(KelpanData *store, double absent_width) {
  const char *w = GetUIValue(store, "QXPaperWidth");
  const char *h = GetUIValue(store, "QXPaperHeight");
  const char *e = GetUIValue(store, "QXElongateMinHeight");
  Geometry g{};
  g.w = w ? parse_double_c(w) : absent_width;
  g.h = h ? parse_double_c(h) : 842.0;
  g.s = std::fmin(g.w, g.h);
  g.l = std::fmax(g.w, g.h);
  g.has_e = e != nullptr;
  g.e = e ? parse_double_c(e) : 0;
  return g;
}

const char *current(KelpanData *store, const char *key) {
  return FindCurrOpt(model_items(store), key);
}

bool current_is(KelpanData *store, const char *key, const char *choice) {
  const char *c = current(store, key);
  return c && std::strcmp(c, choice) == 0;
}

const char *cups_common(KelpanData *store, const char *name) {
  if (!store->cups_opt || !store->cups_opt->common) return nullptr;
  return GetCupsValue(store->cups_opt->common->option, name);
}

// Group bit 0: interleaf paper against copies without collation.
void interleaf_rule(Wanted &w) {
  KelpanData *store = w.store;
  if (!current(store, "QXPaperSelection")) return;
  const char *copies = cups_common(store, "QXCopies");
  if (copies && std::atoi(copies) > 1 && !current_is(store, "Collate", "True"))
    w.off("QXPaperSelection", "Interleaf");
}

void custom_size_rules(Wanted &w) {
  if (!current_is(w.store, "PageSize", "Custom")) return;
  int cls = ui_int(w.store, "QXUIConfCustomSize");
  Geometry g = geometry(w.store, 595.0);
  bool chain_done = false;
  for (const SizeRule &r : kCustomSizeRules) {
    if (r.device_class != cls) continue;
    if (r.first_match) {
      if (chain_done || !r.test.holds(g)) continue;
      chain_done = true;
    } else if (!r.test.holds(g)) {
      continue;
    }
    w.apply_all(r.effects, g);
  }
}

bool names_slot(const std::vector<const char *> &slots, const char *slot) {
  for (const char *s : slots)
    if (std::strcmp(s, slot) == 0) return true;
  return false;
}

void input_slot_rules(Wanted &w) {
  const char *slot = current(w.store, "InputSlot");
  if (!slot) return;
  int cls = ui_int(w.store, "QXUIConfInputSlot");
  Geometry g = geometry(w.store, 595.0);
  for (const SlotRule &r : slot_rules()) {
    if (r.device_class != cls || !names_slot(r.slots, slot) || !r.test.holds(g)) continue;
    w.apply_all(r.effects, g);
    return;  // the rules of one slot form a chain
  }
}

void duplex_rules(Wanted &w) {
  if (!current_is(w.store, "QXDuplex", "True")) return;
  int cls = ui_int(w.store, "QXUIConfQXDuplex");
  Geometry g = geometry(w.store, cls == 2 ? 515.9 : 595.0);
  for (const DuplexRule &r : kDuplexRules)
    if (r.device_class == cls && r.test.holds(g)) w.apply_all(r.effects, g);
}

bool have_profiles(KelpanData *store) {
  return store->ppd_opt->profile_items != nullptr;
}

// A profile item is looked up among the profile items, else among the
// PPD's own items.
bool profile_list(KelpanData *store, const char *key) {
  return FindItemsList(store->ppd_opt->profile_items, key) != nullptr;
}

void output_profile_rule(Wanted &w) {
  if (!have_profiles(w.store) || !current_is(w.store, "QXRGBMatchingMethod", "Perceptual")) return;
  w.every(profile_list(w.store, "QXOutputProfile"), {"QXOutputProfile", nullptr});
}

void monitor_profile_rule(Wanted &w) {
  if (!have_profiles(w.store)) return;
  const char *mode = current(w.store, "QXMatchingMode");
  if (!mode || std::strcmp(mode, "Printer") == 0) return;
  for (const char *key : {"QXMonitorProfile", "QXImageMonitorProfile", "QXGraphicsMonitorProfile",
                          "QXTextMonitorProfile"})
    w.every(profile_list(w.store, key), {key, nullptr});
}

int number_up(KelpanData *store) {
  const char *n = cups_common(store, "number-up");
  return n ? std::atoi(n) : 1;
}

void nup_cover_rule(Wanted &w) {
  if (number_up(w.store) <= 1) return;
  if (current(w.store, "QXInsertSheet")) w.off("QXInsertSheet", "True");
  w.every(false, {"QXFrontPrintOn", "Off"});
  w.every(false, {"QXBackPrintOn", "Off"});
}

void landscape_staple_rule(Wanted &w) {
  KelpanData *store = w.store;
  if (ui_int(store, "QXUIConfOrientationRequestedType") != 1) return;
  const char *orientation = cups_common(store, "orientation-requested");
  if (!orientation) return;
  int o = std::atoi(orientation);
  const char *nup = cups_common(store, "number-up");
  int n = nup ? std::atoi(nup) : 0;
  bool two_or_six = nup && (n == 2 || n == 6);
  bool landscape = two_or_six ? (o == 3 || o == 6) : (o == 4 || o == 5);
  if (!landscape || !current_is(store, "QXSelectBy", "PaperType")) return;
  if (current_is(store, "MediaType", "BOND") || current_is(store, "MediaType", "HEAVY2"))
    w.off("QXStaple", "True");
}

// The media brand rule: an insert-shaped main brand while paper is selected
// by type leaves no room for interleaf sheets.
void media_brand_rule(Wanted &w) {
  if (media_brand_interleaf_holds(w.store)) w.off("QXInterleafSheet", "True");
}

void line_text_rule(Wanted &w) {
  KelpanData *store = w.store;
  if (!have_profiles(store) || !FindItemsList(model_items(store), "QXPrioritizeLineText")) return;
  // The output profile chosen is the option's current choice; the profile
  // items only record which choices the device reported and have none.
  const char *profile = current(store, "QXOutputProfile");
  if (!profile || equal_ci(profile, "Default")) return;
  w.every(false, {"QXPrioritizeLineText", "False"});
}

// The groups in the order of their flag bits.
struct Group {
  int bit;  // -1: always on
  void (*collect)(Wanted &);
};
const Group kGroups[] = {
    {0, interleaf_rule},  {1, custom_size_rules},     {2, input_slot_rules},
    {3, duplex_rules},    {4, output_profile_rule},   {5, monitor_profile_rule},
    {6, nup_cover_rule},  {7, landscape_staple_rule}, {-1, media_brand_rule},
    {-1, line_text_rule},
};

DeviceRuleMarks *marks_of(PPDOptions *r) {
  if (!r->device_rule_marks) r->device_rule_marks = std::make_unique<DeviceRuleMarks>().release();
  return r->device_rule_marks;
}

}  // namespace

namespace telv::panel {

bool mark_choice(KelpanData *store, UIItemsList *items, const char *key, const char *choice,
                 int delta) {
  UIOptionList *o = FindOptionList(items, key, choice);
  if (!o) return false;
  int32_t before = o->disable;
  long long next = static_cast<long long>(o->disable) + delta;
  o->disable = next < 0 ? 0 : next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
  if (o->disable != before) AddUpdateOption(store, key);
  return true;
}

void refresh_device_rules(KelpanData *store) {
  if (!store || !store->ppd_opt || !store->ppd_opt->items_list) return;
  Wanted w{store, {}};
  for (const Group &g : kGroups)
    if (g.bit < 0 || (store->ppd_opt->ui_conf_flag >> g.bit) & 1) g.collect(w);
  DeviceRuleMarks *m = marks_of(store->ppd_opt);
  if (w.marks == m->applied) return;
  auto list_of = [store](bool profile) {
    return profile ? store->ppd_opt->profile_items : model_items(store);
  };
  // Withdraw what no longer holds, then apply what newly holds.
  for (const auto &[mark, times] : m->applied) {
    auto it = w.marks.find(mark);
    int now = it == w.marks.end() ? 0 : it->second;
    if (now < times)
      mark_choice(store, list_of(std::get<0>(mark)), std::get<1>(mark).c_str(),
                  std::get<2>(mark).c_str(), now - times);
  }
  for (const auto &[mark, times] : w.marks) {
    auto it = m->applied.find(mark);
    int before = it == m->applied.end() ? 0 : it->second;
    if (times > before)
      mark_choice(store, list_of(std::get<0>(mark)), std::get<1>(mark).c_str(),
                  std::get<2>(mark).c_str(), times - before);
  }
  m->applied = std::move(w.marks);
}

void withdraw_device_rules_on(KelpanData *store, const char *key) {
  if (!store || !store->ppd_opt || !store->ppd_opt->device_rule_marks || !key) return;
  auto &applied = store->ppd_opt->device_rule_marks->applied;
  for (auto it = applied.begin(); it != applied.end();) {
    const auto &[profile, item, choice] = it->first;
    if (item != key) {
      ++it;
      continue;
    }
    UIItemsList *list = profile ? store->ppd_opt->profile_items : model_items(store);
    mark_choice(store, list, item.c_str(), choice.c_str(), -it->second);
    it = applied.erase(it);
  }
}

void forget_device_rules(PPDOptions *record) {
  if (record && record->device_rule_marks) record->device_rule_marks->applied.clear();
}

void free_device_rule_marks(PPDOptions *record) {
  if (!record) return;
  std::unique_ptr<DeviceRuleMarks> owned(record->device_rule_marks);
  record->device_rule_marks = nullptr;
}

}  // namespace telv::panel

extern "C" {

TELV_EXPORT void MarkDisableOpt(KelpanData *store, const char *key, const char *choice, int delta) {
  mark_choice(store, model_items(store), key, choice, delta);
}

TELV_EXPORT void MarkDisableFeedCustom(KelpanData *store, const char *key, const char *mode,
                                       int delta, double width, double height) {
  if (width > height)
    MarkDisableOpt(store, key, "True", delta);
  else if (mode && std::strcmp(mode, "False") == 0)
    MarkDisableOpt(store, key, "False", delta);
}

}  // extern "C"
