// Init operations of the widget kinds (values, limits and labels after each
// load) and the range texts of labels built from key-text formats.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel/controller/controller-private.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

using namespace telv::panel;

namespace {

constexpr int kMaxDigits = 20;
constexpr long kLabelChars = 30;

double PropertyNumber(const DescProperty *p, double fallback) {
  if (p == nullptr) return fallback;
  double def = p->def != nullptr ? g_ascii_strtod(p->def, nullptr) : fallback;
  return GetCurrOptDouble(GetModID(p->id), def);
}

double PropertyDef(const DescProperty *p) {
  return p != nullptr && p->def != nullptr ? g_ascii_strtod(p->def, nullptr) : 0.0;
}

// "True" in option `name` (its current value) or, for a name that is not an
// option ID, in the store's named UI value.
bool OptionSaysTrue(const char *name) {
  int id = GetModID(name);
  GCharPtr value(id >= 0 ? GetCurrOpt(g_kelpan_data, id, nullptr) : GetQXUIValue(name));
  return value && g_ascii_strcasecmp(value.get(), "True") == 0;
}

int SpinDigits(const DescProperty *digit) {
  if (digit == nullptr || digit->value == nullptr) return -1;
  int n = std::atoi(digit->value);
  if (digit->id != nullptr) {
    if (!OptionSaysTrue(digit->id)) return -1;
  } else if (n <= 0) {
    return -1;
  }
  return n < 0 ? 0 : (n > kMaxDigits ? kMaxDigits : n);
}

// The upper bound: the option's number, or "def" when the option gives
// (almost) nothing while "def" is a real bound.
double UpperBound(const DescProperty *p) {
  double max = PropertyNumber(p, 0.0);
  double def = PropertyDef(p);
  return max < 0.005 && def > 0.005 ? def : max;
}

enum class Number { kText, kInt, kDouble };

Number LabelFormat(const DescProperty *digit) {
  if (digit == nullptr) return Number::kText;
  if (digit->id != nullptr) return OptionSaysTrue(digit->id) ? Number::kDouble : Number::kInt;
  if (g_strcmp0(digit->value, "double") == 0) return Number::kDouble;
  if (g_strcmp0(digit->value, "int") == 0) return Number::kInt;
  return Number::kText;
}

// True when `format` has exactly `count` conversions, each of the kind of
// `kind` (d/i for integers, f/e/g for doubles) with plain flags, width and
// precision; "%%" is allowed. Anything else (%s, %n, length modifiers, "*")
// makes the text unusable as a format.
bool FormatFits(const char *format, Number kind, int count) {
  int found = 0;
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (g_ascii_isdigit(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (g_ascii_isdigit(*p)) ++p;
    }
    const char *accepted = kind == Number::kInt ? "di" : "feEgG";
    if (*p == '\0' || std::strchr(accepted, *p) == nullptr) return false;
    ++found;
  }
  return found == count;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string ApplyFormat(const char *format, Number kind, const std::vector<double> &args) {
  // Only reached with a format that FormatFits accepted for these arguments.
  GCharPtr text;
  if (kind == Number::kInt) {
    int a = static_cast<int>(args[0]);
    int b = args.size() > 1 ? static_cast<int>(args[1]) : 0;
    text.reset(args.size() > 1 ? g_strdup_printf(format, a, b) : g_strdup_printf(format, a));
  } else {
    text.reset(args.size() > 1 ? g_strdup_printf(format, args[0], args[1])
                               : g_strdup_printf(format, args[0]));
  }
  return text ? text.get() : "";
}
#pragma GCC diagnostic pop

// The first `chars` characters of UTF-8 text.
std::string CutChars(const std::string &text, long chars) {
  if (!g_utf8_validate(text.c_str(), -1, nullptr)) return text.substr(0, chars);
  if (g_utf8_strlen(text.c_str(), -1) <= chars) return text;
  const char *end = g_utf8_offset_to_pointer(text.c_str(), chars);
  return std::string(text.c_str(), end);
}

}  // namespace

extern "C" {

void InitCheckbutton(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  DescProperty *p = FindProperty(widget->property_list, "text");
  if (p == nullptr) return;
  if (const char *text = NameToTextByName(p->res)) SetButtonLabel(widget->name, text);
}

void InitEntry(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  SetTextMaxLength(widget->name, MaxLengthOf(widget));
  DescProperty *p = FindProperty(widget->property_list, "text");
  if (p == nullptr) return;
  GCharPtr current(GetCurrOpt(g_kelpan_data, GetModID(p->id), nullptr));
  if (current) SetTextEntry(widget->name, current.get());
}

void InitTextview(GtkBuilder *, KelpanData *, DescWidget *widget) {
  SetTextview(widget);
}

void InitSpinbutton(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  GtkWidget *w = BuilderWidget(widget->name);
  if (w == nullptr || !GTK_IS_SPIN_BUTTON(w)) return;
  GtkSpinButton *spin = GTK_SPIN_BUTTON(w);
  DescProperty *props = widget->property_list;
  DescProperty *text = FindProperty(props, "text");
  double value = text != nullptr ? PropertyNumber(text, 0.0) : 0.0;
  int digits = SpinDigits(FindProperty(props, "digit"));
  if (digits >= 0) {
    gtk_spin_button_set_digits(spin, static_cast<guint>(digits));
    double step = std::pow(10.0, -digits);
    gtk_spin_button_set_increments(spin, step, step * 10);
  }
  double lower = 0, upper = 0;
  gtk_spin_button_get_range(spin, &lower, &upper);
  if (DescProperty *max = FindProperty(props, "max")) upper = UpperBound(max);
  if (DescProperty *min = FindProperty(props, "min")) lower = PropertyNumber(min, 0.0);
  // GTK needs lower <= upper; options that arrive the other way round are
  // taken as the range they span.
  if (lower > upper) std::swap(lower, upper);
  gtk_spin_button_set_range(spin, lower, upper);
  gtk_spin_button_set_value(spin, value);
}

void InitLabel(GtkBuilder *, KelpanData *, DescWidget *widget) {
  if (widget == nullptr) return;
  DescProperty *props = widget->property_list;
  Number kind = LabelFormat(FindProperty(props, "digit"));
  if (kind == Number::kText) {
    DescProperty *text = FindProperty(props, "text");
    if (text != nullptr)
      if (const char *shown = NameToTextByName(text->res)) SetTextToLabel(widget->name, shown);
    return;
  }
  std::vector<double> bounds;
  DescProperty *min = FindProperty(props, "min");
  DescProperty *max = FindProperty(props, "max");
  if (kind == Number::kInt) {
    if (min != nullptr)
      bounds.push_back(GetCurrOptInt(GetModID(min->id), static_cast<int>(PropertyDef(min))));
    if (max != nullptr) {
      int n = GetCurrOptInt(GetModID(max->id), 0);
      int def = static_cast<int>(PropertyDef(max));
      bounds.push_back(n == 0 && def > 0 ? def : n);
    }
  } else {
    if (min != nullptr) bounds.push_back(PropertyNumber(min, 0.0));
    if (max != nullptr) bounds.push_back(UpperBound(max));
  }
  if (bounds.empty()) return;
  const char *format_name = kind == Number::kInt ? "int" : "double";
  const char *format = nullptr;
  for (DescProperty *p = props; p != nullptr; p = p->next) {
    if (g_strcmp0(p->name, "text") != 0) continue;
    if (p->value != nullptr && std::strcmp(p->value, format_name) != 0) continue;
    format = NameToTextByName(p->res);
    break;
  }
  if (format == nullptr) return;
  // A translated text whose conversions do not fit the numbers is shown as
  // it is rather than handed to printf.
  std::string shown = FormatFits(format, kind, static_cast<int>(bounds.size()))
                          ? ApplyFormat(format, kind, bounds)
                          : std::string(format);
  SetTextToLabel(widget->name, CutChars(shown, kLabelChars).c_str());
}

}  // extern "C"
