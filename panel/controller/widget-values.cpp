// Option values as the widgets read them (current value, numbers, disable
// counts, display texts) and the writers that store a widget's value and
// refresh the widgets of every option that changed.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/controller/controller-private.h"
#include "panel/controller/keytext.h"
#include "panel/controller/widget-private.h"
#include "panel/controller/widgets.h"

namespace telv::panel {

std::string CurrentPart(const char *text) {
  if (text == nullptr) return {};
  return std::string(text, std::strcspn(text, ",:"));
}

GCharPtr OptionString(int id) {
  return GCharPtr(g_kelpan_data != nullptr && id >= 0 ? kelpanGetData(g_kelpan_data, id) : nullptr);
}

int PpdKeywordId(int id) {
  return id >= 1 && id < ID_PPD_OPTION_BOTTOM ? id : -1;
}

}  // namespace telv::panel

using namespace telv::panel;

extern "C" {

char *GetCurrOpt(KelpanData *store, int id, const char *text) {
  // The value may be as long as the option makes it: no fixed-size copy.
  if (text != nullptr) return strdup(CurrentPart(text).c_str());
  if (store == nullptr || id < 0) return nullptr;
  GCharPtr full(kelpanGetData(store, id));
  if (!full) return nullptr;
  return strdup(CurrentPart(full.get()).c_str());
}

int GetCurrOptInt(int id, int def) {
  GCharPtr value(GetCurrOpt(g_kelpan_data, id, nullptr));
  if (!value || *value == '\0') return def;
  char *end = nullptr;
  long n = std::strtol(value.get(), &end, 10);
  if (end == value.get()) return def;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

double GetCurrOptDouble(int id, double def) {
  // Read in the C notation whatever the host's locale is; the process locale
  // is never switched.
  GCharPtr value(GetCurrOpt(g_kelpan_data, id, nullptr));
  if (!value || *value == '\0') return def;
  char *end = nullptr;
  double x = g_ascii_strtod(value.get(), &end);
  return end == value.get() ? def : x;
}

char *GetOptionList(KelpanData *store, int id) {
  return store != nullptr && id >= 0 ? kelpanGetData(store, id) : nullptr;
}

char *GetQXUIValue(const char *name) {
  return g_kelpan_data != nullptr && name != nullptr ? kelpanGetValue(g_kelpan_data, name)
                                                     : nullptr;
}

int GetValue(int, const char *token, char **name) {
  if (token == nullptr) {
    if (name != nullptr) *name = nullptr;
    return 0;
  }
  const char *mark = std::strchr(token, '<');
  size_t length = mark != nullptr ? static_cast<size_t>(mark - token) : std::strlen(token);
  if (name != nullptr) *name = strndup(token, length);
  return mark != nullptr ? std::atoi(mark + 1) : 0;
}

int GetCurrDisable(int id, const char *text) {
  GCharPtr owned;
  if (text == nullptr) {
    owned = OptionString(id);
    text = owned.get();
  }
  if (text == nullptr) return -1;
  long long sum = 0;
  for (const char *p = std::strchr(text, '<'); p != nullptr; p = std::strchr(p + 1, '<')) {
    long long n = std::strtoll(p + 1, nullptr, 10);
    // Counts are never negative; a huge one must not wrap the sum round.
    if (n > 0) sum = sum + n > INT_MAX ? INT_MAX : sum + n;
  }
  return static_cast<int>(sum);
}

int GetActive(int id, const char *text) {
  GCharPtr value(GetCurrOpt(g_kelpan_data, id, text));
  return value && g_ascii_strcasecmp(value.get(), "True") == 0 ? 1 : 0;
}

DescProperty *FindProperty(DescProperty *list, const char *name) {
  for (DescProperty *p = list; p != nullptr && name != nullptr; p = p->next)
    if (p->name != nullptr && std::strcmp(p->name, name) == 0) return p;
  return nullptr;
}

const char *ValueDisplayText(int id, const char *value) {
  return NameToText(id, value);
}

const char *DisplayTextValue(int id, const char *text) {
  return TextToName(id, text);
}

void UpdateData(int id, const char *text) {
  if (g_kelpan_data == nullptr || id < 0 || text == nullptr) return;
  GCharPtr changes(kelpanSetData(g_kelpan_data, id, text));
  UpdateWidget(id, changes.get());
}

void UpdateDataInt(int id, int n) {
  UpdateData(id, std::to_string(n).c_str());
}

void UpdateDataDouble(int id, double x) {
  // Always a point: a comma would split the store's value strings.
  char text[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_formatd(text, sizeof text, "%f", x);
  UpdateData(id, text);
}

void UpdateDataCheck(int id, int flag) {
  UpdateData(id, flag != 0 ? "true" : "false");
}

void UpdateDataCombo(int id, const char *combo_name) {
  GtkWidget *w = BuilderWidget(combo_name);
  if (w == nullptr || !GTK_IS_COMBO_BOX_TEXT(w)) return;
  GCharPtr text(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(w)));
  if (!text) return;
  const char *value = DisplayTextValue(id, text.get());
  UpdateData(id, value != nullptr ? value : text.get());
}

}  // extern "C"
