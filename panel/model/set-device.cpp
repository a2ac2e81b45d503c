// Setting device-information values by ID: integers, lengths, texts of the
// job account record, the fax record and the job note buffer, the
// select-by mode, and what the device reports (media brands, profiles and
// overlay forms). Values come from the dialog as text; a number that does
// not parse, does not fit or is not finite is refused and the value stays.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/model/model-private.h"
#include "panel/model/rules-private.h"

using namespace telv::panel;

namespace {

std::string_view trimmed(const char *text) {
  std::string_view s(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole decimal integer that fits 32 bits.
bool parse_int(const char *text, int *out) {
  if (!text) return false;
  std::string_view s = trimmed(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return false;
  *out = v;
  return true;
}

// A whole finite decimal number, read without regard to the locale.
bool parse_double(const char *text, double *out) {
  if (!text) return false;
  std::string_view s = trimmed(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    return false;
  *out = v;
  return true;
}

bool is_true(const char *value) {
  return equal_ci(value, "true");
}

UIItemsList *items_of(KelpanData *store) {
  return model_items(store);
}

// Integer fields of the option record.
struct IntField {
  int id;
  int32_t PPDOptions::*field;
};
const IntField kIntFields[] = {
    {1021, &PPDOptions::startnum_value},
    {1043, &PPDOptions::offset_num},
    {1096, &PPDOptions::stack_copies_num},
    {1105, &PPDOptions::saddle_press_adjust},
    {1113, &PPDOptions::tab_insert_multi_paper_number},
    {1130, &PPDOptions::saddle_fold_sheets_num},
    {1132, &PPDOptions::value_1132},
};

// Lengths kept as doubles.
struct DoubleField {
  int id;
  double PPDOptions::*field;
};
const DoubleField kDoubleFields[] = {
    {1047, &PPDOptions::tab_shift_d},
    {1063, &PPDOptions::insert_tab_shift_d},
    {1069, &PPDOptions::adjust_trim_d},
    {1088, &PPDOptions::adjust_fore_trim_d},
    {1089, &PPDOptions::adjust_top_bottom_trim_d},
    {1094, &PPDOptions::pbind_fore_trim_d},
    {1095, &PPDOptions::pbind_top_bottom_trim_d},
};

// Texts of the option record; an absent value clears them.
struct TextField {
  int id;
  char *PPDOptions::*field;
};
const TextField kTextFields[] = {
    {1064, &PPDOptions::insert_pos},
    {1065, &PPDOptions::tab_insert_pos},
    {1090, &PPDOptions::feed_paper_name},
    {1099, &PPDOptions::insert_pos_paper_source},
    {1100, &PPDOptions::insert_pos_printon},
    {1101, &PPDOptions::tab_insert_pos_paper_source},
    {1102, &PPDOptions::tab_insert_pos_printon},
    {1103, &PPDOptions::bin_name},
    {1104, &PPDOptions::bin_name_array},
    {1114, &PPDOptions::tab_insert_multi_paper_source},
    {1115, &PPDOptions::tab_insert_multi_paper_type},
    {1133, &PPDOptions::carbon_copy_input_slot},
};

// Texts of the job account record, with the characters each may hold.
struct AccountText {
  int id;
  std::size_t offset;
  std::size_t size;
  std::size_t max_chars;
};
#define ACCOUNT_TEXT(id, field, max) \
  { id, offsetof(JobAccount, field), sizeof(JobAccount::field), max }
const AccountText kAccountTexts[] = {
    ACCOUNT_TEXT(1005, box_docname, 127),
    ACCOUNT_TEXT(1008, secured_docname, 127),
    ACCOUNT_TEXT(1009, usr_name, 127),
    ACCOUNT_TEXT(1010, secured_passwd, 7),
    ACCOUNT_TEXT(1012, id, 9),
    ACCOUNT_TEXT(1013, passwd, 7),
    ACCOUNT_TEXT(1066, overlay_filename, 127),
    ACCOUNT_TEXT(1067, form_handle, 127),
    ACCOUNT_TEXT(1075, hold_docname, 127),
    ACCOUNT_TEXT(1127, usr_name, 127),
    ACCOUNT_TEXT(1128, usr_password, 127),
};
#undef ACCOUNT_TEXT

// Copies at most `max_chars` characters of `value` into a field of `size`
// bytes, clearing it first.
void fill(char *field, std::size_t size, std::size_t max_chars, const char *value) {
  std::memset(field, 0, size);
  std::size_t room = max_chars + 1 < size ? max_chars + 1 : size;
  copy_field(field, room, value);
}

// Fax texts: send time, outside line, sender, and the outside line numbers
// for the four line kinds, which are kept only while that kind is on.
struct FaxText {
  int id;
  char *(*field)(FaxSetting *);
  std::size_t size;
  int switch_id;  // the PPD ID whose choice "True" enables it, or 0
};
const FaxText kFaxTexts[] = {
    {1072, [](FaxSetting *f) { return f->send_time; }, FAX_SHORT_SIZE, 0},
    {1073, [](FaxSetting *f) { return f->outside_line_number; }, FAX_SHORT_SIZE, 0},
    {1074, [](FaxSetting *f) { return f->sender; }, FAX_SENDER_SIZE, 0},
    {1116, [](FaxSetting *f) { return f->outside_line_intra; }, FAX_SHORT_SIZE, 281},
    {1117, [](FaxSetting *f) { return f->outside_line_ngn; }, FAX_SHORT_SIZE, 283},
    {1118, [](FaxSetting *f) { return f->outside_line_ngn_mynumber; }, FAX_SHORT_SIZE, 284},
    {1119, [](FaxSetting *f) { return f->outside_line_voip; }, FAX_SHORT_SIZE, 282},
};

// A shift of the print position, held within its limits.
struct Shift {
  int id;
  int32_t PPDOptions::*value;
  double PPDOptions::*value_d;
  int limit;
};
const Shift kShifts[] = {
    {1035, &PPDOptions::shift_upwards, &PPDOptions::shift_upwards_d, 30},
    {1036, &PPDOptions::shift_right, &PPDOptions::shift_right_d, 30},
    {1037, &PPDOptions::shift_front_long, &PPDOptions::shift_front_long_d, 50},
    {1038, &PPDOptions::shift_front_short, &PPDOptions::shift_front_short_d, 50},
    {1039, &PPDOptions::shift_back_long, &PPDOptions::shift_back_long_d, 50},
    {1040, &PPDOptions::shift_back_short, &PPDOptions::shift_back_short_d, 50},
};

void set_shift(KelpanData *store, const Shift &s, const char *value) {
  int v;
  if (!parse_int(value, &v)) return;
  int lo = -s.limit, hi = s.limit;
  parse_int(GetUIValue(store, "QXShiftPositionMin"), &lo);
  parse_int(GetUIValue(store, "QXShiftPositionMax"), &hi);
  int kept = v < lo ? lo : v > hi ? hi : v;
  store->ppd_opt->*s.value = kept;
  store->ppd_opt->*s.value_d = kept;
}

void set_select_by(KelpanData *store, const char *value) {
  PPDOptions *r = store->ppd_opt;
  int mode;
  if (!parse_int(value, &mode)) return;
  if (mode == 1) {
    UpdatePPDData(store, "QXInterleafPrint", "False");
    UpdatePPDData(store, "QXInterleafMediaType", nullptr);
    UpdatePPDData(store, "QXInterleafSheet", "False");
    r->selectby = 1;
    UpdatePPDData(store, "MediaType", nullptr);
  } else if (mode == 2) {
    r->selectby = 2;
    UpdatePPDData(store, "InputSlot", nullptr);
  }
  AddUpdateOption(store, "SelectBy");
  AddUpdateOption(store, "QXInterleafSheet");
  AddUpdateOption(store, "QXOHPPrintMode");
}

// Account flags and numbers: true/false switches and document-name kinds.
bool set_account_number(KelpanData *store, int id, const char *value) {
  JobAccount *a = store->ppd_opt->job_account;
  int n;
  switch (id) {
    case 1004:
    case 1076:
      if (!a || !parse_int(value, &n)) return true;
      (id == 1004 ? a->docname_kind : a->hold_docname_kind) = n;
      AddUpdateOption(store, id == 1004 ? "DataName" : "HoldDataName");
      return true;
    case 1006:
      if (a && parse_int(value, &n)) a->box_num = n;
      return true;
    case 1011:
      if (!a) return true;
      a->show_account = is_true(value) ? 1 : 0;
      AddUpdateOption(store, "JobAccount");
      return true;
    case 1025:
      if (a) a->disable_bw = is_true(value) ? 1 : 0;
      return true;
    case 1126:
      if (!a) return true;
      a->use_userauth = is_true(value) ? 1 : 0;
      AddUpdateOption(store, "UserAuthentication");
      return true;
    default:
      return false;
  }
}

bool set_text_value(KelpanData *store, int id, const char *value) {
  PPDOptions *r = store->ppd_opt;
  for (const TextField &t : kTextFields) {
    if (t.id != id) continue;
    set_text(&(r->*t.field), value);
    return true;
  }
  if (!value) return false;
  for (const AccountText &t : kAccountTexts) {
    if (t.id != id) continue;
    if (r->job_account)
      fill(reinterpret_cast<char *>(r->job_account) + t.offset, t.size, t.max_chars, value);
    return true;
  }
  for (const FaxText &t : kFaxTexts) {
    if (t.id != id) continue;
    if (!r->fax_setting) return true;
    char *field = t.field(r->fax_setting);
    if (t.switch_id == 0) {
      fill(field, t.size, t.size - 1, value);
    } else {
      std::memset(field, 0, t.size);
      if (equal_ci(FindCurrOpt(items_of(store), IDtoPPDOption(t.switch_id - 1)), "True"))
        fill(field, t.size, t.size - 1, value);
    }
    return true;
  }
  if (id == 1041 || id == 1042) {
    if (!r->job_note) return true;
    char *field = r->job_note + (id == 1041 ? 0 : JOBNOTE_NOTE_SIZE);
    std::size_t size = id == 1041 ? JOBNOTE_NOTE_SIZE : JOBNOTE_DETAILS_SIZE;
    fill(field, size, size - 1, value);
    return true;
  }
  if (id == 1134) {
    fill(r->job_result_notice_address, JOBRESULT_ADDRESS_SIZE, JOBRESULT_ADDRESS_SIZE - 1, value);
    return true;
  }
  return false;
}

bool set_number_value(KelpanData *store, int id, const char *value) {
  PPDOptions *r = store->ppd_opt;
  for (const IntField &f : kIntFields) {
    if (f.id != id) continue;
    int n;
    if (parse_int(value, &n)) r->*f.field = n;
    return true;
  }
  for (const DoubleField &f : kDoubleFields) {
    if (f.id != id) continue;
    double d;
    if (parse_double(value, &d)) r->*f.field = d;
    return true;
  }
  for (const Shift &s : kShifts) {
    if (s.id != id) continue;
    set_shift(store, s, value);
    return true;
  }
  double d;
  if (id == 1007) {
    // The gutter, kept as integer and as double; the integer part must fit.
    if (parse_double(value, &d) && std::fabs(d) < 2147483647.0) {
      r->gutter_value = static_cast<int32_t>(d);
      r->gutter_value_d = d;
    }
    return true;
  }
  if (id == 1045) {
    if (!parse_double(value, &d)) return true;
    double max;
    if (parse_double(GetUIValue(store, "QXMAXGutterShiftNum"), &max) && max < d) d = max;
    r->gutter_shift_num_d = d;
    return true;
  }
  return false;
}

// Values the device reports: media brands, colour profiles and matching
// methods, and the overlay forms. `absent_too` marks the IDs for which an
// absent value means "the device reports none" (device brands or device
// profiles are removed).
struct DeviceReport {
  int id;
  bool absent_too;
  void (*set)(KelpanData *store, int id, const char *value);
};

// The PPD ID whose item a device profile list fills.
int profile_item_id(int id) {
  switch (id) {
    case 1060:
      return 51;
    case 1061:
      return 54;
    case 1062:
      return 56;
    case 1097:
      return 221;
    default:
      return 223;  // 1098
  }
}

void set_profiles(KelpanData *store, int id, const char *value) {
  UpdateDeviceProfileList(store, IDtoPPDOption(profile_item_id(id) - 1), value);
}

const DeviceReport kDeviceReports[] = {
    {1049, true, [](KelpanData *s, int, const char *v) { UpdateMediaBrandList(s, v); }},
    {1050, false, [](KelpanData *s, int, const char *v) { UpdateMediaBrand(s, v); }},
    {1054, false, [](KelpanData *s, int, const char *v) { UpdateInsertMediaBrand(s, v); }},
    {1057, false, [](KelpanData *s, int, const char *v) { UpdateInterleafMediaBrand(s, v); }},
    {1092, false, [](KelpanData *s, int, const char *v) { UpdatePBindCoverMediaBrand(s, v); }},
    {1059, false, [](KelpanData *s, int, const char *v) { UpdateMonitorProfileList(s, v); }},
    {1060, true, set_profiles},
    {1061, true, set_profiles},
    {1062, true, set_profiles},
    {1097, true, set_profiles},
    {1098, true, set_profiles},
    {1129, false, [](KelpanData *s, int, const char *v) { UpdateMatchingMethodList(s, v); }},
    {1123, false, [](KelpanData *s, int, const char *v) { UpdateFormList(s, v); }},
};

bool set_device_report(KelpanData *store, int id, const char *value) {
  for (const DeviceReport &r : kDeviceReports) {
    if (r.id != id) continue;
    if (value || r.absent_too) r.set(store, id, value);
    return true;
  }
  return false;
}

}  // namespace

namespace telv::panel {

void set_device_value(KelpanData *store, int id, const char *value) {
  if (set_device_report(store, id, value)) return;
  if (set_text_value(store, id, value) || !value) return;
  if (set_account_number(store, id, value) || set_number_value(store, id, value)) return;
  if (id == 1002) set_select_by(store, value);
}

}  // namespace telv::panel
