// The PPD reader's second pass: constraint lines (*UIConstraints,
// *NonUIConstraints, *cupsUIConstraints) and the maker's conflict and
// change-default rules, attached to the choices that trigger them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct Pair {
  std::string key;
  std::string choice;
};

UIConstList *new_const(const std::string &key, const std::string &choice) {
  auto *c = static_cast<UIConstList *>(std::calloc(1, sizeof(UIConstList)));
  if (!c) return nullptr;
  c->key = dup_text(key);
  c->option = dup_text(choice);
  if (!c->key || !c->option) {
    free_const_list(c);
    return nullptr;
  }
  return c;
}

// A list of copies of `pairs`, in order; nullptr when memory ran out
// (`ok` then false).
UIConstList *const_list(const std::vector<Pair> &pairs, bool *ok) {
  UIConstList *head = nullptr;
  UIConstList **tail = &head;
  for (const Pair &p : pairs) {
    UIConstList *c = new_const(p.key, p.choice);
    if (!c) {
      free_const_list(head);
      *ok = false;
      return nullptr;
    }
    *tail = c;
    tail = &c->next;
  }
  return head;
}

// The item whose name is the first keyword of `half` (whole keyword, any
// case), and the rest of the half with blanks dropped as its choice.
UIItemsList *split_half(UIItemsList *items, std::string_view half, std::string *choice) {
  std::size_t end = 0;
  while (end < half.size() && !is_space(half[end])) ++end;
  UIItemsList *item = FindItemsList(items, std::string(half.substr(0, end)).c_str());
  if (!item) return nullptr;
  choice->clear();
  for (char c : half.substr(end)) {
    if (c == '\r' || c == '\n') break;
    if (is_blank(c)) continue;
    choice->push_back(c);
  }
  return item;
}

// *UIConstraints: *Key1 Choice1 *Key2 Choice2 -- one direction only.
void read_ui_constraint(UIItemsList *items, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (is_blank(text[i]) || text[i] == '*' || text[i] == ':')) ++i;
  text.remove_prefix(i);
  std::size_t star = text.find('*');
  std::string_view first = text.substr(0, star);
  if (first.size() > 511) first = first.substr(0, 511);
  std::string_view second =
      star == std::string_view::npos ? std::string_view() : text.substr(star + 1);
  // Choices of other keywords never constrain the paper size, except the
  // device type.
  auto has = [](std::string_view s, std::string_view w) {
    return s.find(w) != std::string_view::npos;
  };
  if (!has(first, "PageSize") && has(second, "PageSize") && !has(first, "QXDeviceType")) return;

  std::string choice1, choice2;
  UIItemsList *item1 = split_half(items, first, &choice1);
  if (!item1) return;
  UIItemsList *item2 = split_half(items, second, &choice2);
  if (!item2 || choice1.empty()) return;
  UIOptionList *option = FindOptions(item1->opt_lists, choice1.c_str());
  if (!option) return;
  // The entry names the choice by its keyword, so that it is applied and
  // withdrawn alike however the line spelled it.
  if (UIOptionList *named = FindOptions(item2->opt_lists, choice2.c_str())) choice2 = named->key;
  UIConstList *entry = new_const(item2->name, choice2);
  if (!entry) return;
  UIConstList **tail = &option->uiconst;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  ++option->num_uiconst;
}

// "Key(choice),Key(choice)" of the maker's rule lines; "*" dropped, nested
// parentheses kept in the choice, the text ends at CR, LF or 511 characters.
std::vector<Pair> rule_list(std::string_view text) {
  std::vector<Pair> pairs;
  Pair current;
  int depth = 0;
  std::size_t n = 0;
  for (char c : text) {
    if (c == '\r' || c == '\n' || n++ >= 511) break;
    if (c == '*') continue;
    if (depth == 0) {
      if (c == '(') {
        depth = 1;
      } else if (c == ',') {
        if (!current.key.empty()) pairs.push_back(current);
        current = Pair();
      } else {
        current.key += c;
      }
    } else {
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) continue;
      current.choice += c;
    }
  }
  if (!current.key.empty()) pairs.push_back(current);
  return pairs;
}

// Spells each pair like the PPD's item and choice keywords (a "###" choice
// stays), and drops repeated pairs: a rule then holds exactly when each of
// its distinct participants is current, and each participant carries it once.
std::vector<Pair> normalised(UIItemsList *items, std::vector<Pair> pairs, bool drop_repeats) {
  std::vector<Pair> out;
  for (Pair &p : pairs) {
    if (UIItemsList *item = FindItemsList(items, p.key.c_str())) {
      p.key = item->name;
      if (UIOptionList *o = FindOptions(item->opt_lists, p.choice.c_str())) p.choice = o->key;
    }
    bool repeated = false;
    for (const Pair &q : out) repeated = repeated || (q.key == p.key && q.choice == p.choice);
    if (!drop_repeats || !repeated) out.push_back(p);
  }
  return out;
}

void append_rule(UIExtRule **rules, const std::vector<Pair> &conditions,
                 const std::vector<Pair> &targets) {
  auto *rule = static_cast<UIExtRule *>(std::calloc(1, sizeof(UIExtRule)));
  if (!rule) return;
  bool ok = true;
  rule->conditions = const_list(conditions, &ok);
  rule->targets = const_list(targets, &ok);
  if (!ok) {
    free_ext_rules(rule);
    return;
  }
  while (*rules) rules = &(*rules)->next;
  *rules = rule;
}

// *%QXUIConflict: and *%QXUIChangeDefault: "conditions:targets".
void read_maker_rule(UIItemsList *items, std::string_view rest, bool change_default) {
  std::size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return;
  rest.remove_prefix(blank + 1);
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return;
  std::vector<Pair> conditions = normalised(items, rule_list(rest.substr(0, colon)), true);
  std::vector<Pair> targets = normalised(items, rule_list(rest.substr(colon + 1)), false);
  for (const Pair &c : conditions) {
    UIOptionList *option = FindOptionList(items, c.key.c_str(), c.choice.c_str());
    if (!option) continue;
    std::vector<Pair> others;
    for (const Pair &o : conditions)
      if (o.key != c.key || o.choice != c.choice) others.push_back(o);
    append_rule(change_default ? &option->uichgdef : &option->uiconflict, others, targets);
  }
}

// *cupsUIConstraints name: "*Key1 Choice1 *Key2 Choice2 ... *Target Choice".
void read_cups_constraint(UIItemsList *items, std::string_view rest) {
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return;
  rest.remove_prefix(colon + 1);
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '*') continue;
    Pair p;
    std::size_t j = i + 1;
    while (j < rest.size() && !is_space(rest[j])) p.key += rest[j++];
    while (j < rest.size() && is_blank(rest[j])) ++j;
    while (j < rest.size() && !is_space(rest[j]) && rest[j] != '*' && rest[j] != '"')
      p.choice += rest[j++];
    if (p.choice.empty()) return;
    pairs.push_back(p);
    i = j - 1;
  }
  if (pairs.size() < 2) return;
  std::vector<Pair> target = normalised(items, {pairs.back()}, false);
  pairs.pop_back();
  pairs = normalised(items, pairs, true);
  pairs.push_back(target.front());
  for (std::size_t k = 0; k + 1 < pairs.size(); ++k) {
    UIOptionList *option = FindOptionList(items, pairs[k].key.c_str(), pairs[k].choice.c_str());
    if (!option) return;
    std::vector<Pair> others;
    for (std::size_t m = 0; m + 1 < pairs.size(); ++m)
      if (m != k) others.push_back(pairs[m]);
    append_rule(&option->uiconflict, others, target);
  }
}

}  // namespace

namespace telv::panel {

int SetUIConstData(PPDOptions *record, const std::vector<std::string> &lines) {
  if (!record) return -1;
  UIItemsList *items = record->items_list;
  for (const std::string &raw : lines) {
    std::string_view line = skip_blanks(std::string_view(raw.c_str()));
    if (starts_ci(line, "*UIConstraints"))
      read_ui_constraint(items, line.substr(14));
    else if (starts_ci(line, "*NonUIConstraints"))
      read_ui_constraint(items, line.substr(17));
    else if (starts_ci(line, "*%QXUIConflict:"))
      read_maker_rule(items, line.substr(15), false);
    else if (starts_ci(line, "*cupsUIConstraints"))
      read_cups_constraint(items, line.substr(18));
    else if (starts_ci(line, "*%QXUIChangeDefault:"))
      read_maker_rule(items, line.substr(20), true);
  }
  return 0;
}

void free_const_list(UIConstList *list) {
  while (list) {
    UIConstList *next = list->next;
    std::free(list->key);
    std::free(list->option);
    std::free(list);
    list = next;
  }
}

void free_ext_rules(UIExtRule *rules) {
  while (rules) {
    UIExtRule *next = rules->next;
    free_const_list(rules->conditions);
    free_const_list(rules->targets);
    std::free(rules);
    rules = next;
  }
}

}  // namespace telv::panel
