// Device keyword lines of the PPD: printer capabilities, limits and the
// maker's settings that are not option groups, kept in PPDOptions.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/model/model-private.h"

using namespace telv::panel;

namespace {

// A number written between double quotes (unquoted numbers read as 0).
int quoted_int(std::string_view line) {
  // atoi stops at the first character that is not part of an integer, so "12.7" in quotes gives 12
  // and an empty value gives 0. A limit of 0 in the record can therefore mean either a written
  // zero or no readable number.
  return std::atoi(quoted_value(line, 31).c_str());
}

double quoted_double(std::string_view line) {
  return parse_double_c(quoted_value(line, 31).c_str());
}

// The search covers the whole line and respects case: "True" counts wherever it stands, "true"
// does not. A line without it leaves the handler's field as it was, so a later False line does not
// undo an earlier True.
bool has_true(std::string_view line) {
  return line.find("True") != std::string_view::npos;
}

// Only the beginning of the value is compared, so a trailing CR or comment does no harm. The -1
// keeps an unreadable value apart from a plain False, which gives 0.
int color_mode(std::string_view rest) {
  rest = skip_blanks(rest);
  if (starts_ci(rest, "true")) return 1;
  if (starts_ci(rest, "false")) return 0;
  return -1;
}

// Names are searched anywhere in the value, with case respected. Row order beats the position in
// the text: "PS3 TELV4" yields PRINT_LANG_TELV4, although PS3 stands first.
int print_lang(std::string_view rest) {
  struct Lang {
    const char *name;
    int value;
  };
  // The first found decides; the order of this table is the order of the tests.
  constexpr Lang kLangs[] = {{"TELV4", PRINT_LANG_TELV4},
                             {"PS3", PRINT_LANG_PS3},
                             {"YBN2", PRINT_LANG_YBN2},
                             {"ZELT", PRINT_LANG_ZELT},
                             {"FAX", PRINT_LANG_FAX}};
  for (const Lang &l : kLangs)
    if (rest.find(l.name) != std::string_view::npos) return l.value;
  return PRINT_LANG_OTHER;
}

// Creates the record on first demand and returns the same one afterwards, so several capability
// lines can each set their flag in it. The zeroed memory means every flag starts off and every
// text empty. The result is null when the allocation fails, which callers must test before
// writing; FreePPDOptions releases the record.
JobAccount *job_account(PPDOptions *r) {
  if (!r->job_account)
    r->job_account = static_cast<JobAccount *>(std::calloc(1, sizeof(JobAccount)));
  return r->job_account;
}

// An existing record is kept, so a repeated language line does not wipe fax values already set. If
// the allocation fails, fax_setting stays null and the setters by ID skip the fax texts.
void create_fax(PPDOptions *r) {
  if (r->fax_setting) return;
  r->fax_setting = static_cast<FaxSetting *>(std::calloc(1, sizeof(FaxSetting)));
  if (r->fax_setting) copy_field(r->fax_setting->send_time, FAX_SHORT_SIZE, "0_00");
}

// The fields filled here are released with std::free in FreePPDOptions, so a new field handled
// this way must be added to the list there as well.
void set_quoted_text(char **field, std::string_view line) {
  std::string v = quoted_value(line, 127);
  set_text(field, v.c_str());
}

// The file name after the first double quote without blanks, colons and
// extension.
void set_pc_file_name(PPDOptions *r, std::string_view line) {
  // The first dot ends the name, not the last: "AB: C4.x.ppd" in quotes becomes "ABC4". Skipped
  // characters do not count towards the 127 limit, and a line without a quote stores an empty
  // name.
  std::size_t q = line.find('"');
  std::string name;
  if (q != std::string_view::npos) {
    for (char c : line.substr(q + 1)) {
      if (c == '"' || c == '.' || name.size() >= 127) break;
      if (c == ' ' || c == '\t' || c == ':') continue;
      name += c;
    }
  }
  set_text(&r->pcfilename, name.c_str());
}

using Handler = void (*)(PPDOptions *, std::string_view line, std::string_view rest);

// One row of the keyword table. The handler receives both the whole line, for values found by
// their quotes or by "True", and the part after the prefix, for values read from their position.
// Lambdas without captures convert to the plain function pointer, so a handler can keep state only
// in the record.
struct DeviceLine {
  const char *prefix;
  Handler handle;
};

// Tested in order; the first matching beginning wins.
const DeviceLine kDeviceLines[] = {
    {"*ModelName", [](PPDOptions *r, std::string_view l, std::string_view) { set_quoted_text(&r->model_name, l); }},
    {"*%QXPrintLang",
     [](PPDOptions *r, std::string_view, std::string_view rest) {
       r->printer_type = print_lang(rest);
       // The fax record exists only for this language; for other printers the pointer stays null,
       // which marks fax values as not applicable.
       if (r->printer_type == PRINT_LANG_FAX) create_fax(r);
     }},
    {"*ColorDevice:", [](PPDOptions *r, std::string_view, std::string_view rest) { r->color_mode = color_mode(rest); }},
    {"*%QXJobAccount:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       // The order of the test matters: job_account creates the record as a side effect, so it may
       // run only once the line is known to say True. Otherwise a False line would make the
       // printer look as if it had job account data.
       if (has_true(l) && job_account(r)) r->job_account->support_jobaccount = 1;
     }},
    {"*%QXUserAuthentication:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       if (has_true(l) && job_account(r)) r->job_account->support_userauth = 1;
     }},
    {"*%QXDisableJobAccountingBW:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       if (has_true(l) && job_account(r)) r->job_account->show_disable_bw = 1;
     }},
    {"*%QXMailBox:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       // The capability itself is stored as a UI value, not as a flag in the account record. The
       // record is still created, because the box document name and box number are kept there.
       if (has_true(l) && job_account(r)) AddUIValueList(r, "EnableQXMailBox", "True", 0);
     }},
    {"*%QXSecuredPrint:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       if (has_true(l) && job_account(r)) r->job_account->support_secured = 1;
     }},
    {"*%QXHoldPrint:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       // No flag is set; creating the record is the whole effect. Without it, SetDocName and the
       // setters by ID would drop the hold document name.
       if (has_true(l)) job_account(r);
     }},
    {"*%QXInputSelect:",
     [](PPDOptions *r, std::string_view, std::string_view rest) {
       // Anything that does not contain "False", even an empty value, selects 1.
       r->selectby = rest.find("False") != std::string_view::npos ? 0 : 1;
     }},
    {"*QXMaxBoxNum:", [](PPDOptions *r, std::string_view l, std::string_view) { r->max_boxid = quoted_int(l); }},
    {"*QXMaxDocStr:", [](PPDOptions *r, std::string_view l, std::string_view) { r->max_docname = quoted_int(l); }},
    {"*QXMaxCopies:", [](PPDOptions *r, std::string_view l, std::string_view) { r->max_copies = quoted_int(l); }},
    {"*QXMaxGutter:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       // The same quoted text is read twice: "12.7" leaves 12 in the integer field, while the
       // double field is parsed from the full text.
       r->max_gutter_value = quoted_int(l);
       r->max_gutter_value_d = quoted_double(l);
     }},
    {"*QXListIDMediaType:",
     [](PPDOptions *r, std::string_view l, std::string_view) { r->list_mediatype = quoted_int(l); }},
    {"*QXListIDPageSize:", [](PPDOptions *r, std::string_view l, std::string_view) { r->list_pagesize = quoted_int(l); }},
    {"*%QXDPIconPICTID", [](PPDOptions *r, std::string_view l, std::string_view) { r->icon_pictid = quoted_int(l); }},
    {"*%QXEnableFinishFlag",
     [](PPDOptions *r, std::string_view l, std::string_view) { r->enable_finish = quoted_int(l); }},
    {"*%QXEnableInputFlag", [](PPDOptions *r, std::string_view l, std::string_view) { r->enable_input = quoted_int(l); }},
    {"*%QXEnableQualityType",
     [](PPDOptions *r, std::string_view l, std::string_view) { r->enable_quality = quoted_int(l); }},
    {"*%QXUIConfFlag:", [](PPDOptions *r, std::string_view l, std::string_view) { r->ui_conf_flag = quoted_int(l); }},
    {"*%QXSUMMARYFlag:", [](PPDOptions *r, std::string_view l, std::string_view) { r->summary_flag = quoted_int(l); }},
    {"*%QXBookletOffset:",
     [](PPDOptions *r, std::string_view l, std::string_view) { r->booklet_offset = quoted_int(l); }},
    {"*%QXDLCustomProfile:",
     [](PPDOptions *r, std::string_view l, std::string_view) { r->dl_custom_profile = quoted_int(l); }},
    {"*%QXUIValue:",
     [](PPDOptions *r, std::string_view, std::string_view rest) { SetUIValue(r, std::string(rest).c_str()); }},
    {"*CustomPageSize",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       // The prefix has no colon because the option name may be followed by a choice, as in
       // "*CustomPageSize True: ...". Here "True" is that choice and not the value after the
       // colon.
       if (has_true(l)) r->custom_size = 1;
     }},
    {"*ParamCustomPageSize ",
     [](PPDOptions *r, std::string_view, std::string_view rest) {
       // The callee takes a C string, and a view carries no promise of a terminating zero, so the
       // rest is copied into a string that lives until the call returns.
       SetParamCustomPageSize(r, std::string(rest).c_str());
     }},
    {"*QXUSType:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       if (has_true(l)) r->us_type = 1;
     }},
    {"*QXTblInputSlot:", [](PPDOptions *r, std::string_view l, std::string_view) { r->inputslot_tbl = quoted_int(l); }},
    {"*QXShiftStartPrintPosType:",
     [](PPDOptions *r, std::string_view l, std::string_view) { r->shift_start_type = quoted_int(l); }},
    {"*%QXJobNote:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       // The buffer holds two texts, the note at the start and the details from JOBNOTE_NOTE_SIZE
       // on; zeroing makes both empty. Testing for an existing buffer keeps a repeated line from
       // leaking the first one.
       if (has_true(l) && !r->job_note) r->job_note = static_cast<char *>(std::calloc(1, JOBNOTE_SIZE));
     }},
    {"*QXDriverRootPath:",
     [](PPDOptions *r, std::string_view l, std::string_view) { set_quoted_text(&r->drv_root_path, l); }},
    // Media brand lines belong to the media brand lists; read there.
    {"*%QXMediaBrand:", [](PPDOptions *, std::string_view, std::string_view) {}},
    {"*%QXMdBrCnvTbl:", [](PPDOptions *, std::string_view, std::string_view) {}},
    {"*%QXOverlay:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       if (has_true(l)) job_account(r);
     }},
    {"*QX_Prot_DisableCustomRect",
     [](PPDOptions *r, std::string_view l, std::string_view) { AddQXProtUIValue(r, std::string(l).c_str()); }},
    {"*QX_Prot_DisableDisableCustomRect:",
     [](PPDOptions *r, std::string_view l, std::string_view) { AddQXProtUIValue(r, std::string(l).c_str()); }},
    {"*QXListIDSpecialPrintMode:",
     [](PPDOptions *r, std::string_view l, std::string_view) { r->list_special_print_mode = quoted_int(l); }},
    {"*PCFileName:", [](PPDOptions *r, std::string_view l, std::string_view) { set_pc_file_name(r, l); }},
    {"*Manufacturer:", [](PPDOptions *r, std::string_view l, std::string_view) { set_quoted_text(&r->manufacturer, l); }},
    {"*NickName:", [](PPDOptions *r, std::string_view l, std::string_view) { set_quoted_text(&r->nickname, l); }},
    {"*QXPDLType:", [](PPDOptions *r, std::string_view l, std::string_view) { set_quoted_text(&r->pdl_type, l); }},
    {"*APPrinterIconPath:",
     [](PPDOptions *r, std::string_view l, std::string_view) { set_quoted_text(&r->printer_icon_path, l); }},
    {"*QXUseAccountName:",
     [](PPDOptions *r, std::string_view l, std::string_view) {
       // The first line wins here, whereas the other quoted texts take the value of the last line.
       if (!r->account_name) set_quoted_text(&r->account_name, l);
     }},
    {"*QXTblDuplex:", [](PPDOptions *r, std::string_view, std::string_view) { r->tbl_duplex = 1; }},
};

}  // namespace

extern "C" {

// Called by SetUIData for each line outside a known option group. Null arguments, unknown keywords
// and handled lines all return 0, so a keyword missing from the table is ignored and never stops
// the parse.
TELV_EXPORT int SetPrinterData(PPDOptions *record, const char *text) {
  if (!record || !text) return 0;
  std::string_view line(text);
  for (const DeviceLine &d : kDeviceLines) {
    std::string_view prefix(d.prefix);
    // Case is ignored and only the beginning is compared. A new prefix that is itself the
    // beginning of a longer one must stand after it in the table, or the longer row would never be
    // reached.
    if (starts_ci(line, prefix)) {
      d.handle(record, line, line.substr(prefix.size()));
      return 0;
    }
  }
  return 0;
}

}  // extern "C"
