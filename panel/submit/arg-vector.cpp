// The argument vectors of lpr and lpoptions: options written so that CUPS
// reads each back as one option with the same value.
#include <cstdio>

#include "panel/model/model-private.h"
#include "panel/submit/submit-private.h"

namespace telv::panel {

namespace {

// Longest "-o" text of one piece of a list value, name included.
constexpr std::size_t kArrayBudget = 121;

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// Characters that CUPS's option parser treats specially inside a value.
bool needs_quotes(unsigned char c) {
  return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '\\' || c == '{' || c == '}';
}

}  // namespace

bool option_text(std::string_view name, std::string_view value, std::string *out) {
  bool quote = false;
  for (unsigned char c : value) {
    if (is_control(c)) return false;
    quote = quote || needs_quotes(c);
  }
  out->assign(name);
  out->push_back('=');
  if (!quote) {
    out->append(value);
    return true;
  }
  out->push_back('"');
  for (char c : value) {
    if (c == '"' || c == '\\') out->push_back('\\');
    out->push_back(c);
  }
  out->push_back('"');
  return true;
}

void ArgVector::add(std::string arg) {
  args_.push_back(std::move(arg));
}

void ArgVector::add_option(std::string_view name, const char *value) {
  std::string text;
  if (!value) {
    text.assign(name);
  } else if (!option_text(name, value, &text)) {
    ok_ = false;
    return;
  }
  args_.emplace_back("-o");
  args_.push_back(std::move(text));
}

void ArgVector::add_int(std::string_view name, long long value) {
  add_option(name, std::to_string(value).c_str());
}

void ArgVector::add_double(std::string_view name, double value) {
  add_option(name, format_c("%f", value).c_str());
}

void ArgVector::add_array(std::string_view name, const char *value) {
  if (!value) return;
  std::string_view rest = value;
  std::size_t budget = name.size() < kArrayBudget ? kArrayBudget - name.size() : 1;
  int piece = 0;
  while (true) {
    std::string_view part = rest;
    std::size_t skip = rest.size();
    if (rest.size() > budget) {
      // The longest prefix within the budget that ends before a "_".
      std::size_t cut = rest.rfind('_', budget);
      if (cut == std::string_view::npos || cut == 0) cut = budget;
      part = rest.substr(0, cut);
      skip = cut < rest.size() && rest[cut] == '_' ? cut + 1 : cut;
    }
    std::string key(name);
    if (piece > 0) key += "_" + std::to_string(piece);
    add_option(key, std::string(part).c_str());
    ++piece;
    rest.remove_prefix(skip);
    if (rest.empty()) break;
  }
}

}  // namespace telv::panel
