// Job settings of the filter: PPD defaults, job options, standard job
// attributes, refusals, and the attribute string handed to the driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tools/cups-filter/filter.h"

#if defined(__SANITIZE_ADDRESS__)
// libcups 2.4.2 leaks a few strings of the PPD cache that cupsMarkOptions
// builds; the leak is not ours and must not fail sanitizer runs.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  // LeakSanitizer looks this function up by name, hence the C linkage and default visibility. It
  // drops just the leaks with a stack frame matching the pattern, so a leak in the filter's own
  // code still fails the run.
  return "leak:_ppdCacheCreateWithPPD\n";
}
#endif

namespace {

using telv::filter::FilterArgs;
using telv::filter::JobSettings;

// libcups allocates the PPD and must free it, so the pointer ends in ppdClose instead of delete.
// unique_ptr skips the deleter for null, which covers a failed open.
struct PpdCloser {
  void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};
using PpdPtr = std::unique_ptr<ppd_file_t, PpdCloser>;

// A file that cannot be opened records a failure but still returns a null pointer, because gtest's
// ASSERT macros work only in functions returning void. Callers have to test the result before
// using it.
PpdPtr open_ppd(const char *name) {
  std::string path = std::string(TELV_PPD_DIR) + "/" + name;
  PpdPtr ppd(ppdOpenFile(path.c_str()));
  EXPECT_TRUE(ppd) << path;
  return ppd;
}

// Reads an attribute string the way the driver and the module store it:
// entries split at ";", key up to "=", a later key replacing an earlier one.
std::map<std::string, std::string> stored_values(const std::string &text) {
  std::map<std::string, std::string> values;
  std::stringstream in(text);
  std::string entry;
  while (std::getline(in, entry, ';')) {
    size_t eq = entry.find('=');
    // Only the first "=" splits, so "QXJobUser=bob,QXJobUser=eve" gives the key QXJobUser with the
    // value "bob,QXJobUser=eve". Entries without "=" are skipped, and plain assignment makes the
    // last of several equal keys win.
    if (eq != std::string::npos) values[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return values;
}

// Outcome of one build_job_settings call. `values` is `settings.attributes` parsed by
// stored_values, so it shows one value per key; a test about duplicates or order has to look at
// the raw string.
struct Built {
  bool ok;
  JobSettings settings;
  std::string error;
  std::map<std::string, std::string> values;
};

// A job of `user`, whom the print system authenticated unless
// `authenticated` is false.
Built build(const char *ppd_name, const std::string &options, int copies = 1,
            const std::string &user = "alice", const std::string &title = "Report",
            bool authenticated = true) {
  PpdPtr ppd = open_ppd(ppd_name);
  // Value initialisation sets ok to false, so the early return for a PPD that did not open counts
  // as a failed build, with an empty error.
  Built built{};
  if (!ppd) return built;
  FilterArgs args;
  args.job_id = "7";
  args.user = user;
  args.title = title;
  args.copies = copies;
  args.options = options;
  // Otherwise the field keeps its default, while args.user still carries the claimed name. That
  // difference is what OnlyAnAuthenticatedUserBecomesTheJobUser relies on.
  if (authenticated) args.authenticated_user = user;
  built.ok = telv::filter::build_job_settings(ppd.get(), args, built.settings, built.error);
  built.values = stored_values(built.settings.attributes);
  return built;
}

// The option string is empty, so the expected values come from the PPD's defaults and from the
// copies, title and user that build fills in.
TEST(FilterSettings, DefaultsOfTheOfficePpd) {
  Built b = build("morvek-lx4220.ppd", "");
  ASSERT_TRUE(b.ok) << b.error;
  const std::map<std::string, std::string> expected = {
      {"PageSize", "A4"},
      {"InputSlot", "Auto"},
      {"MediaType", "PlainPaper"},
      {"Duplex", "None"},
      {"BindEdge", "Left"},
      {"Collate", "True"},
      {"Resolution", "600"},
      {"QXTonerSaving", "False"},
      {"QXColorMode", "mono"},
      {"QXCopies", "1"},
      {"QXDocName", "Report"},
      {"QXUsrName", "alice"},
      {"QXJobUser", "alice"},
      {"ColorDevice", "false"},
      {"QXModelMethod", "0"},
      {"QXModelMethod2", "512"},
      {"QXExecuteMethod", "1"},
      {"QXMaxGutter", "30"},
      {"ShortNickName", "Morvek LX-4220 TELV"},
  };
  // operator[] inserts an empty string for a missing key, so an absent attribute shows up as a
  // mismatch with its name instead of an exception.
  for (const auto &[key, value] : expected) {
    EXPECT_EQ(b.values[key], value) << key << " in " << b.settings.attributes;
  }
  // PageRegion repeats the page size choice in a PPD, and the string must carry it once, as
  // PageSize. count() is used because operator[] would create the key.
  EXPECT_EQ(b.values.count("PageRegion"), 0u);
  EXPECT_EQ(b.settings.resolution, 600);
  // A4 is 210 x 297 mm, about 595.28 x 841.89 points; the expected size is the whole-point one,
  // 595 x 842.
  EXPECT_DOUBLE_EQ(b.settings.page_width, 595.0);
  EXPECT_DOUBLE_EQ(b.settings.page_length, 842.0);
}

// Each row builds a fresh job, so no choice leaks from one row to the next, and checks a single
// resulting key. Rows with two options fix the precedence between them, whichever comes first in
// the string.
TEST(FilterSettings, JobOptionsAndStandardAttributesMapOntoPpdChoices) {
  struct Case {
    const char *ppd;
    const char *options;
    const char *key;
    const char *value;
  };
  const Case cases[] = {
      {"morvek-lx4220.ppd", "Duplex=DuplexTumble", "Duplex", "DuplexTumble"},
      {"morvek-lx4220.ppd", "sides=two-sided-long-edge", "Duplex", "DuplexNoTumble"},
      {"morvek-lx4220.ppd", "sides=two-sided-short-edge", "Duplex", "DuplexTumble"},
      // The PPD option named by the job wins over the standard attribute.
      {"morvek-lx4220.ppd", "sides=two-sided-long-edge Duplex=None", "Duplex", "None"},
      {"morvek-lx4220.ppd", "media=Letter", "PageSize", "Letter"},
      {"morvek-lx4220.ppd", "media=na_legal_8.5x14in", "PageSize", "Legal"},
      {"morvek-lx4220.ppd", "Resolution=1200dpi", "Resolution", "1200"},
      {"morvek-lx4220.ppd", "Resolution=1200", "Resolution", "1200"},
      {"morvek-lx4220.ppd", "QXTonerSaving", "QXTonerSaving", "True"},
      {"morvek-lx4220.ppd", "QXTonerSaving=yes", "QXTonerSaving", "True"},
      {"morvek-lx4220.ppd", "collate=false", "Collate", "False"},
      {"morvek-cx5580.ppd", "print-color-mode=monochrome", "QXColorMode", "mono"},
      {"morvek-cx5580.ppd", "print-color-mode=auto", "QXColorMode", "auto"},
      // cupsd sends print-color-mode=color with every job: the queue decides.
      {"morvek-cx5580.ppd", "print-color-mode=color", "QXColorMode", "auto"},
      {"morvek-cx5580.ppd", "print-color-mode=monochrome QXColorMode=color", "QXColorMode",
       "color"},
      {"morvek-cx5580.ppd", "finishings=4", "StapleLocation", "TopLeft"},
      {"morvek-cx5580.ppd", "finishings=staple-bottom-right", "StapleLocation", "BottomRight"},
      {"morvek-cx5580.ppd", "finishings=punch", "QXPunch", "Left"},
      {"morvek-cx5580.ppd", "finishings=3", "StapleLocation", "None"},
      {"morvek-cx5580.ppd", "finishings=13", "Booklet", "Left"},
      {"morvek-cx5580.ppd", "Booklet=False", "Booklet", "None"},
      {"morvek-cx5580.ppd", "finishings=jog-offset", "QXOutputPartition", "offset"},
      // A staple position makes the collation choice its stapling variant.
      {"morvek-cx5580.ppd", "StapleLocation=TopLeft", "Collate", "StapleCollate"},
      {"morvek-cx5580.ppd", "StapleLocation=Top Collate=False", "Collate", "StapleGroup"},
      {"morvek-cx5580.ppd", "Collate=False", "Collate", "False"},
      {"morvek-cx5580.ppd", "multiple-document-handling=separate-documents-uncollated-copies",
       "Collate", "False"},
      {"morvek-cx5580.ppd", "QXJobExecMode=secured", "QXJobExecMode", "secured"},
      // Job values that are no PPD option pass, made safe.
      {"morvek-cx5580.ppd", "QXJobNote='a;b'", "QXJobNote", "a,b"},
      {"morvek-cx5580.ppd", "QXMailBox=5", "QXMailBox", "5"},
      {"morvek-cx5580.ppd", "QXUsrName=Front\\ desk", "QXUsrName", "Front desk"},
      {"morvek-cx5580.ppd", "QXDocName=Minutes", "QXDocName", "Minutes"},
  };
  for (const auto &c : cases) {
    Built b = build(c.ppd, c.options);
    // A refused row ends the test here, since its attributes would say nothing about the mapping.
    // A wrong value below lets the remaining rows run.
    ASSERT_TRUE(b.ok) << c.options << ": " << b.error;
    EXPECT_EQ(b.values[c.key], c.value) << c.options << " -> " << b.settings.attributes;
  }
}

TEST(FilterSettings, JobCannotSpeakForAnotherUserOrTheDevice) {
  // Every option here names a key that the job may not set. The copies argument is 2, so an
  // accepted QXCopies=50 would be visible.
  Built b = build("morvek-cx5580.ppd",
                  "QXJobUser=mallory QXModelMethod=0 QXModelMethod2=0 QXTblInputSlot=3 "
                  "QXUseCSModeJobAccount=Mode2 QX_Qxpkmodule_DebugMode=1 QXCopies=50 "
                  "QXCompJobInfo=eJzLSM3JyQcABiwCFQ== QXUSTypeX=True QXMaxCopies=1",
                  2, "alice");
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(b.values["QXJobUser"], "alice");
  // This is the value that TitleAndUserCannotInjectEntries expects from a job without options, so
  // the 0 sent in the options has left no trace.
  EXPECT_EQ(b.values["QXModelMethod"], "134217996");
  EXPECT_EQ(b.values["QXModelMethod2"], "640");
  EXPECT_EQ(b.values["QXMaxCopies"], "9999");
  EXPECT_EQ(b.values["QXCopies"], "2");
  // These keys must be missing altogether, not merely hold another value, hence count() instead of
  // a comparison.
  for (const char *key : {"QXTblInputSlot", "QXUseCSModeJobAccount", "QX_Qxpkmodule_DebugMode",
                          "QXCompJobInfo", "QXUSTypeX"}) {
    EXPECT_EQ(b.values.count(key), 0u) << key;
  }
  // The raw string is searched because the map keeps only the last entry of a key: an earlier
  // "QXJobUser=mallory" would be hidden behind alice's.
  EXPECT_EQ(b.settings.attributes.find("mallory"), std::string::npos);
  // The user the spooler authenticated is the last word of the string.
  const std::string tail = ";QXJobUser=alice";
  // Without this check a string shorter than the tail would make the unsigned subtraction below
  // wrap around, and substr would throw.
  ASSERT_GE(b.settings.attributes.size(), tail.size());
  EXPECT_EQ(b.settings.attributes.substr(b.settings.attributes.size() - tail.size()), tail);
  // Ignored options do not refuse the job: ok is true, and the notes have something to report.
  EXPECT_FALSE(b.settings.notes.empty());
}

// A name the submitter merely claimed never becomes the job's user: the
// job then carries no QXJobUser at all, whatever its options say.
TEST(FilterSettings, OnlyAnAuthenticatedUserBecomesTheJobUser) {
  // The user is "alice" in every row; only the authentication and the job's own QXJobUser option
  // vary.
  struct Case {
    bool authenticated;
    const char *options;
    const char *job_user;  // nullptr: no QXJobUser
  };
  const Case cases[] = {
      {true, "", "alice"},
      {false, "", nullptr},
      {false, "QXJobUser=alice", nullptr},
      {true, "QXJobUser=mallory", "alice"},
  };
  for (const Case &c : cases) {
    Built b = build("morvek-cx5580.ppd", c.options, 1, "alice", "Report", c.authenticated);
    ASSERT_TRUE(b.ok) << b.error;
    SCOPED_TRACE(b.settings.attributes);
    // A null job_user asks for the key to be absent. An empty value would not do, so this branch
    // counts the key.
    if (c.job_user == nullptr) {
      EXPECT_EQ(b.values.count("QXJobUser"), 0u);
    } else {
      EXPECT_EQ(b.values["QXJobUser"], c.job_user);
    }
    EXPECT_EQ(b.values["QXUsrName"], "alice");  // the name shown on the device stays
  }
}

// Title and user reach the attribute string as values, where a ";" would start a new entry and a
// later key would replace an earlier one.
TEST(FilterSettings, TitleAndUserCannotInjectEntries) {
  Built b = build("morvek-cx5580.ppd", "", 1, "bob;QXJobUser=eve",
                  "x;QXJobUser=eve;QXModelMethod=0 QXCompJobInfo=AAAA QXUsrNameLen=300\n");
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(b.values["QXJobUser"], "bob,QXJobUser=eve");
  EXPECT_EQ(b.values["QXModelMethod"], "134217996");
  // The search covers values as well as keys, and find is case-sensitive, so the title's marker
  // passes only in its altered spelling "QxCompJobInfo".
  for (const char *marker : {"QXCompJobInfo", "QXUsrNameLen", "QXDocNameLen", "QXUSType"}) {
    // Only the genuine device keys may hold a searched marker.
    EXPECT_EQ(b.settings.attributes.find(marker), std::string::npos) << marker;
  }
  // Each ";" has become ",", the line feed a space, and the "QX" of the two markers "Qx".
  // QXJobUser and QXModelMethod keep their spelling: behind a comma they are plain text.
  EXPECT_EQ(b.values["QXDocName"],
            "x,QXJobUser=eve,QXModelMethod=0 QxCompJobInfo=AAAA "
            "QxUsrNameLen=300 ");
}

// This PPD says "*cupsManualCopies: False", which leaves the copies to the device. The count in
// the settings and the one in the attribute string have to agree.
TEST(FilterSettings, CopiesAreMadeOnceByTheDevice) {
  Built b = build("morvek-lx4220.ppd", "", 3);
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(b.settings.device_copies, 3);
  EXPECT_EQ(b.values["QXCopies"], "3");
}

TEST(FilterSettings, CopiesAreMadeOnceByCupsWhenThePpdSaysManualCopies) {
  // The office PPD, changed to let the CUPS filters make the copies.
  std::ifstream in(std::string(TELV_PPD_DIR) + "/morvek-lx4220.ppd");
  std::stringstream text;
  text << in.rdbuf();
  std::string ppd_text = text.str();
  const std::string device = "*cupsManualCopies: False";
  size_t at = ppd_text.find(device);
  // If the PPD no longer held this exact line, replace would throw on npos, so the test stops here
  // with a plain failure.
  ASSERT_NE(at, std::string::npos);
  ppd_text.replace(at, device.size(), "*cupsManualCopies: True");
  // mkstemp writes the generated name over the X's, so this has to be a writable array, not a
  // pointer to a literal.
  char path[] = "/tmp/manual-copies-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, ppd_text.data(), ppd_text.size()), static_cast<ssize_t>(ppd_text.size()));
  close(fd);
  PpdPtr ppd(ppdOpenFile(path));
  // ppdOpenFile has read the whole file by now. Unlinking before the assertion leaves no file
  // behind even when parsing failed.
  unlink(path);
  ASSERT_TRUE(ppd);

  FilterArgs args;
  args.user = "alice";
  args.copies = 3;
  JobSettings settings;
  std::string error;
  ASSERT_TRUE(telv::filter::build_job_settings(ppd.get(), args, settings, error)) << error;
  // Three copies were asked for, but CUPS repeats the pages itself. A device count of 3 on top
  // would print 3 x 3 = 9.
  EXPECT_EQ(settings.device_copies, 1);
  EXPECT_EQ(stored_values(settings.attributes)["QXCopies"], "1");
}

// The first rows name choices missing from the PPD, the later ones choices that exist but exclude
// each other. Standard attributes are mapped before that check: "sides=two-sided-long-edge" is
// refused under the name Duplex=DuplexNoTumble.
TEST(FilterSettings, RefusesUnofferedValuesAndForbiddenCombinations) {
  struct Case {
    const char *ppd;
    const char *options;
    const char *message;
  };
  const Case cases[] = {
      {"morvek-lx4220.ppd", "Duplex=Sideways", "does not offer Duplex=Sideways"},
      {"morvek-lx4220.ppd", "PageSize=A3", "does not offer PageSize=A3"},
      {"morvek-lx4220.ppd", "PageSize=Custom.100x100", "does not offer"},
      {"morvek-lx4220.ppd", "MediaType=OHP Duplex=DuplexNoTumble", "MediaType=OHP"},
      {"morvek-lx4220.ppd", "MediaType=OHP sides=two-sided-long-edge", "Duplex=DuplexNoTumble"},
      {"morvek-lx4220.ppd", "MediaType=ENVELOPE InputSlot=Cas2", "InputSlot=Cas2"},
      {"morvek-cx5580.ppd", "Booklet=Left StapleLocation=TopLeft", "cannot be used together"},
      {"morvek-cx5580.ppd", "media=iso_a5_148x210mm finishings=4", "PageSize=A5"},
      {"morvek-cx5580.ppd", "OutputBin=SubTray QXPunch=Left", "OutputBin=SubTray"},
  };
  for (const auto &c : cases) {
    Built b = build(c.ppd, c.options);
    EXPECT_FALSE(b.ok) << c.options;
    // The text matters as much as the refusal: a PPD that failed to open also gives ok == false,
    // but with an empty error that matches no row.
    EXPECT_NE(b.error.find(c.message), std::string::npos) << c.options << ": " << b.error;
  }
}

TEST(FilterSettings, SanitizeKeepsTextReadableAndBounded) {
  using telv::filter::sanitize_value;
  EXPECT_EQ(sanitize_value("Plain title"), "Plain title");
  // The separator turns into a comma; the tab and the DEL byte each become one space, so the
  // length stays the same.
  EXPECT_EQ(sanitize_value("a;b\tc\x7f"), "a,b c ");
  // Only the searched marker QXOrgPageSize is altered. QXDocs merely starts alike and stays as it
  // is.
  EXPECT_EQ(sanitize_value("QXOrgPageSize QXDocs"), "QxOrgPageSize QXDocs");
  std::string long_text(300, 'a');
  EXPECT_EQ(sanitize_value(long_text).size(), 255u);
  // A two-byte character across the limit is dropped whole.
  std::string utf8(254, 'a');
  utf8 += "\xC3\xA9xyz";
  // The 254 letters and the two-byte character make 256 bytes, one over the limit of 255. Cutting
  // at 255 would leave a lone \xC3, so the result ends at 254.
  EXPECT_EQ(sanitize_value(utf8), std::string(254, 'a'));
}

}  // namespace
