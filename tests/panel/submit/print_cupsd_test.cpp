// Printing and storing defaults from the panel against a private cupsd
// (run by the shared helper around this program): the real lpr and
// lpoptions, our filter, Ghostscript, the driver and the job module from the
// build tree. Jobs are decoded with telvdump.
#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <regex.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "panel/model/model-private.h"
#include "panel/submit/submit-private.h"
#include "test-users.h"

namespace {

namespace fs = std::filesystem;
using telv::panel::ArgVector;

const char *run_dir() {
  const char *run = std::getenv("PCUPS_RUN");
  return run ? run : "";
}

struct StoreDeleter {
  void operator()(KelpanData *s) const { kelpanDestroy(s); }
};
using Store = std::unique_ptr<KelpanData, StoreDeleter>;

struct Text {
  char *p;
  explicit Text(char *s) : p(s) {}
  ~Text() { std::free(p); }
  std::string str() const { return p ? p : ""; }
};

// Output of a command (through the shell; the arguments are ours).
std::string command_output(const std::string &command) {
  std::string out;
  FILE *f = popen(command.c_str(), "r");
  if (!f) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  pclose(f);
  return out;
}

// True when a line of the text matches the extended regular expression
// (POSIX regcomp: libstdc++'s std::regex draws false warnings from g++ 12 in
// the sanitizer build).
bool has_line(const std::string &text, const std::string &pattern) {
  regex_t re;
  if (regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NOSUB | REG_NEWLINE) != 0) {
    ADD_FAILURE() << "bad pattern " << pattern;
    return false;
  }
  bool found = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&re);
  return found;
}

int newest_job(const char *queue) {
  cups_job_t *jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  int id = 0;
  for (int i = 0; i < count; ++i) id = std::max(id, jobs[i].id);
  cupsFreeJobs(count, jobs);
  return id;
}

// Waits (bounded) until the job has ended; its final state.
ipp_jstate_t wait_job(const char *queue, int id) {
  for (int i = 0; i < 600; ++i) {
    cups_job_t *jobs = nullptr;
    int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int j = 0; j < count; ++j)
      if (jobs[j].id == id) state = jobs[j].state;
    cupsFreeJobs(count, jobs);
    if (state >= IPP_JSTATE_STOPPED) return state;
    usleep(100000);
  }
  return IPP_JSTATE_PROCESSING;
}

struct Decoded {
  std::string summary, attrs;
};

Decoded decode(const char *queue) {
  std::string file = std::string(run_dir()) + "/out/" + queue + ".telv";
  return {command_output(std::string(TELV_TELVDUMP) + " --summary '" + file + "' 2>&1"),
          command_output(std::string(TELV_TELVDUMP) + " --attrs '" + file + "' 2>&1")};
}

void select(KelpanData *store, int id, const char *value) {
  std::free(kelpanSetData(store, id, value));
}

std::string hex_of(const std::string &s) {
  std::string out;
  char h[3];
  for (unsigned char c : s) {
    std::snprintf(h, sizeof h, "%02x", c);
    out += h;
  }
  return out;
}

// The secured-print and accounting settings, as the panel's dialog leaves
// them in the job account record.
void set_credentials(KelpanData *store, const char *user, const char *pin, const char *dept,
                     const char *dept_pw) {
  JobAccount *a = store->ppd_opt->job_account;
  ASSERT_NE(a, nullptr);
  a->show_account = 1;
  telv::panel::copy_field(a->usr_name, sizeof a->usr_name, user);
  telv::panel::copy_field(a->secured_passwd, sizeof a->secured_passwd, pin);
  telv::panel::copy_field(a->id, sizeof a->id, dept);
  telv::panel::copy_field(a->passwd, sizeof a->passwd, dept_pw);
}

class PanelPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STRNE(run_dir(), "") << "run this under private-cupsd.sh";
    account_ = std::string(run_dir()) + "/account";
    // The account folder as installed: users add their own files.
    ASSERT_EQ(chmod(account_.c_str(), 01733), 0);
  }
  std::string account_;
};

// The argument vector that the panel hands to lpr for the MFP queue.
TEST_F(PanelPrinting, LprArgumentsCarryTheSettingsAndNoPassword) {
  Store store(kelpanNew("-report.ps"));
  ASSERT_TRUE(store);
  ASSERT_STREQ(store->curr_printer, "mfp");
  select(store.get(), ID_QXCOPIES, "3");
  JobAccount *a = store->ppd_opt->job_account;
  ASSERT_NE(a, nullptr);
  a->use_userauth = 1;
  a->support_userauth = 1;
  telv::panel::copy_field(a->usr_name, sizeof a->usr_name, "alice");
  telv::panel::copy_field(a->usr_password, sizeof a->usr_password, "PaSsWoRd-xyz");

  ArgVector argv;
  telv::panel::make_lpr_param(store.get(), &argv, true);
  ASSERT_TRUE(argv.ok());
  const auto &args = argv.args();
  auto has = [&](const std::string &arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
  };
  EXPECT_EQ(args[0], "lpr");
  EXPECT_EQ(args[1], "-P");
  EXPECT_EQ(args[2], "mfp");
  EXPECT_EQ(args.back(), "./-report.ps");
  EXPECT_TRUE(has("QXCopies=3"));
  EXPECT_TRUE(has("copies=3"));
  EXPECT_TRUE(has("page-ranges=1-"));
  EXPECT_TRUE(has("job-sheets=none,none"));
  EXPECT_FALSE(std::any_of(args.begin(), args.end(),
                           [](const std::string &s) { return s.rfind("outputorder=", 0) == 0; }));
  for (const std::string &arg : args) {
    EXPECT_EQ(arg.find("PaSsWoRd-xyz"), std::string::npos) << arg;
    EXPECT_EQ(arg.find("QXUsrPassword"), std::string::npos) << arg;
  }
  // Every "-o" is followed by exactly one option for CUPS.
  for (std::size_t i = 3; i + 1 < args.size(); ++i) {
    if (args[i] != "-o") continue;
    cups_option_t *options = nullptr;
    int n = cupsParseOptions(args[i + 1].c_str(), 0, &options);
    cupsFreeOptions(n, options);
    EXPECT_EQ(n, 1) << args[i + 1];
  }
  Text dump(kelpanGetData(store.get(), ID_KEYVALUE));
  EXPECT_EQ(dump.str().find("PaSsWoRd-xyz"), std::string::npos);

  ArgVector stored;
  telv::panel::make_lpr_param(store.get(), &stored, false);
  EXPECT_EQ(stored.args()[0], "lpoptions");
  EXPECT_NE(std::find(stored.args().begin(), stored.args().end(), "outputorder=normal"),
            stored.args().end());
}

// A value that cannot be sent safely stops the print: nothing is submitted.
TEST_F(PanelPrinting, AValueWithAControlCharacterPrintsNothing) {
  Store store(kelpanNew(TELV_TEST_DOCUMENT));
  ASSERT_TRUE(store);
  std::string note(JOBNOTE_SIZE, '\0');
  std::strcpy(note.data(), "ok\nQXJobExecMode=print");
  std::free(store->ppd_opt->job_note);
  store->ppd_opt->job_note = static_cast<char *>(std::malloc(JOBNOTE_SIZE));
  std::memcpy(store->ppd_opt->job_note, note.data(), JOBNOTE_SIZE);
  int before = newest_job("mfp");
  EXPECT_EQ(exec_lpr(store.get(), 1), -1);
  EXPECT_EQ(newest_job("mfp"), before);
}

// What the user chose in the panel arrives in the job envelope, the
// credentials through the account file that the panel wrote.
TEST_F(PanelPrinting, PrintFileCarriesEverySettingToTheEnvelope) {
  Store store(kelpanNew(TELV_TEST_DOCUMENT));
  ASSERT_TRUE(store);
  ASSERT_STREQ(store->curr_printer, "mfp");
  select(store.get(), ID_PAGESIZE, "A3");
  // Duplex is switched on as the dialog does ("true"); its direction
  // follows the binding edge.
  select(store.get(), ID_BINDEDGE, "Right");
  select(store.get(), ID_DUPLEX, "true");
  select(store.get(), ID_QXCOLORMODE, "mono");
  select(store.get(), ID_QXCOPIES, "2");
  for (const char *key : {"StapleLocation", "QXJobExecMode"}) {
    int id = ToID(key);
    ASSERT_GT(id, 0) << key;
    select(store.get(), id, std::strcmp(key, "StapleLocation") == 0 ? "TopLeft" : "secured");
  }
  store->ppd_opt->gutter_value = 7;
  set_credentials(store.get(), "root", "2468", "1234567", "7654321");

  int before = newest_job("mfp");
  ASSERT_EQ(exec_lpr(store.get(), 1), 0);
  int job = newest_job("mfp");
  ASSERT_GT(job, before);
  ASSERT_EQ(wait_job("mfp", job), IPP_JSTATE_COMPLETED);

  // The credentials went to the account files, not to the job.
  EXPECT_EQ(check_account_status("mfp"), 1);
  struct stat st {};
  ASSERT_EQ(stat((account_ + "/root.conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  Decoded d = decode("mfp");
  EXPECT_TRUE(has_line(d.summary, "^format envelope$")) << d.summary;
  EXPECT_TRUE(has_line(d.summary, "^setup [0-9]+ .*paper=A3")) << d.summary;
  EXPECT_TRUE(has_line(d.attrs, "^attr page 2015 02$")) << "duplex\n" << d.attrs;
  EXPECT_TRUE(has_line(d.attrs, "^attr page 2016 04$")) << "binding edge\n" << d.attrs;
  EXPECT_TRUE(has_line(d.attrs, "^attr page 2017 ffffffba$")) << "gutter -7 mm\n" << d.attrs;
  EXPECT_TRUE(has_line(d.attrs, "^attr doc 2010 ([0-9a-f]{2})([0-9a-f]{8})*0c6600ca"))
      << "staple top left\n"
      << d.attrs;
  EXPECT_TRUE(has_line(d.attrs, "^attr page 2104 02$")) << "mono\n" << d.attrs;
  EXPECT_TRUE(has_line(d.attrs, "^attr joblist 13 06$")) << "secured\n" << d.attrs;
  EXPECT_TRUE(has_line(d.attrs, "^attr joblist 19 04" + hex_of("2468") + "$")) << d.attrs;
  EXPECT_TRUE(has_line(d.summary, "^header dept=0x0012d687 password=0x0074cbb1")) << d.summary;
  // Two copies, made once: by the device or by the module, not both.
  bool device = has_line(d.attrs, "^attr (page|doc) 2007 0002$");
  bool module = has_line(d.summary, "^envelopes 2$");
  EXPECT_TRUE(device != module) << d.summary << d.attrs;
  if (device) {
    EXPECT_TRUE(has_line(d.summary, "^envelopes 1$"));
  }
}

// Stored defaults replace the old ones, are seen by lpoptions and by a new
// store, and the dump of the new store equals the stored one.
TEST_F(PanelPrinting, SavePrinterDataStoresDefaultsForEveryClient) {
  ASSERT_EQ(std::system("lpoptions -p mfp -o QXTonerSaving=True -o stale-option=1 >/dev/null"), 0);
  Store store(kelpanNew(nullptr));
  ASSERT_TRUE(store);
  select(store.get(), ID_BINDEDGE, "Top");
  select(store.get(), ID_DUPLEX, "true");
  select(store.get(), ID_QXCOLORMODE, "color");
  select(store.get(), ToID("QXTonerSaving"), "False");
  select(store.get(), ID_QXCOPIES, "4");
  ASSERT_EQ(exec_lpr(store.get(), 0), 0);

  std::string shown = command_output("lpoptions -p mfp");
  EXPECT_NE(shown.find("Duplex=DuplexTumble"), std::string::npos) << shown;
  EXPECT_NE(shown.find("QXColorMode=color"), std::string::npos) << shown;
  EXPECT_NE(shown.find("QXTonerSaving=False"), std::string::npos) << shown;
  EXPECT_NE(shown.find("copies=4"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("stale-option"), std::string::npos) << shown;

  Store fresh(kelpanNew(nullptr));
  ASSERT_TRUE(fresh);
  EXPECT_STREQ(FindCurrOpt(fresh->ppd_opt->items_list, "Duplex"), "DuplexTumble");
  EXPECT_STREQ(FindCurrOpt(fresh->ppd_opt->items_list, "QXColorMode"), "color");
  Text before(kelpanGetData(store.get(), ID_KEYVALUE));
  Text after(kelpanGetData(fresh.get(), ID_KEYVALUE));
  ASSERT_NE(before.p, nullptr);
  EXPECT_EQ(after.str(), before.str());
  EXPECT_EQ(before.str().rfind("CUPS:QXCopies=4;copies=4;", 0), 0u) << before.str();
}

// Removing the stored options and choosing the default destination.
TEST_F(PanelPrinting, RemoveOptionsAndSetTheDefaultPrinter) {
  ASSERT_EQ(std::system("lpoptions -p office -o QXTonerSaving=True -o \"job-note=a b\" >/dev/null"),
            0);
  Store store(kelpanNew(nullptr));
  ASSERT_TRUE(store);
  std::free(kelpanSetData(store.get(), ID_PRINTERNAME, "office"));
  ASSERT_STREQ(store->curr_printer, "office");
  EXPECT_EQ(exec_remove_option(store.get()), 0);
  std::string shown = command_output("lpoptions -p office");
  EXPECT_EQ(shown.find("QXTonerSaving"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("job-note"), std::string::npos) << shown;

  EXPECT_EQ(exec_set_def_printer(store.get()), 0);
  EXPECT_NE(command_output("lpstat -d").find("office"), std::string::npos);
  std::free(kelpanSetData(store.get(), ID_PRINTERNAME, "mfp"));
  EXPECT_EQ(exec_set_def_printer(store.get()), 0);
  EXPECT_NE(command_output("lpstat -d").find("mfp"), std::string::npos);
}

// A store that cannot be done leaves the previous defaults as they were.
TEST_F(PanelPrinting, AFailedStoreKeepsThePreviousDefaults) {
  ASSERT_EQ(std::system("lpoptions -p office -o QXTonerSaving=True >/dev/null"), 0);
  std::string old = command_output("lpoptions -p office");
  Store store(kelpanNew(nullptr));
  ASSERT_TRUE(store);
  std::free(kelpanSetData(store.get(), ID_PRINTERNAME, "office"));
  ASSERT_STREQ(store->curr_printer, "office");
  ASSERT_NE(store->ppd_opt->job_note = static_cast<char *>(std::calloc(1, JOBNOTE_SIZE)), nullptr);
  std::strcpy(store->ppd_opt->job_note, "bad\x01note");
  EXPECT_EQ(exec_lpr(store.get(), 0), -1);
  EXPECT_EQ(command_output("lpoptions -p office"), old);
}

using telv::test::as_user;
using telv::test::find_user;
using telv::test::User;

// The panel of user `u` prints the test document as a secured job with
// `pin`: 0 printed, 1 refused, 2 no store.
int print_secured(const User &u, const char *pin) {
  Store store(kelpanNew(TELV_TEST_DOCUMENT));
  if (!store || !store->ppd_opt->job_account) return 2;
  select(store.get(), ToID("QXJobExecMode"), "secured");
  set_credentials(store.get(), u.name.c_str(), pin, "", "");
  store->ppd_opt->job_account->show_account = 0;
  return exec_lpr(store.get(), 1) == 0 ? 0 : 1;
}

// A user's print takes the PIN from the file the panel wrote for that user;
// a file planted by another user in someone's name is used by neither the
// panel nor the job module.
TEST_F(PanelPrinting, JobModuleTrustsOnlyTheUsersOwnFile) {
  User alice, mallory, victim;
  if (!find_user("games", &alice) || !find_user("news", &mallory) || !find_user("uucp", &victim))
    GTEST_SKIP() << "needs the users games, news and uucp";

  int before = newest_job("mfp");
  ASSERT_EQ(as_user(alice, [&] { return print_secured(alice, "1357"); }), 0);
  int job = newest_job("mfp");
  ASSERT_GT(job, before);
  ASSERT_EQ(wait_job("mfp", job), IPP_JSTATE_COMPLETED);
  Decoded d = decode("mfp");
  EXPECT_TRUE(has_line(d.attrs, "^attr joblist 19 04" + hex_of("1357") + "$")) << d.attrs;

  // Mallory plants a file in the victim's name.
  const std::string planted = account_ + "/" + victim.name + ".conf";
  ASSERT_EQ(as_user(mallory,
                    [&] {
                      FILE *f = std::fopen(planted.c_str(), "w");
                      if (!f) return 1;
                      std::fprintf(f, "<mfp>\ns_id=%s\ns_password=%s\n</mfp>\n",
                                   "dXVjcA==", "OTk5OQ==");
                      std::fclose(f);
                      return chmod(planted.c_str(), 0600) == 0 ? 0 : 1;
                    }),
            0);
  before = newest_job("mfp");
  // The victim's panel refuses to build on the planted file and prints
  // nothing rather than printing without the credentials.
  EXPECT_EQ(as_user(victim, [&] { return print_secured(victim, "2222"); }), 1);
  EXPECT_EQ(newest_job("mfp"), before);
  // Printed by other means, the job module ignores the planted PIN.
  ASSERT_EQ(as_user(victim,
                    [&] {
                      return telv::panel::run_program(
                          "/usr/bin/lp",
                          {"lp", "-d", "mfp", "-o", "QXJobExecMode=secured", TELV_TEST_DOCUMENT});
                    }),
            0);
  job = newest_job("mfp");
  ASSERT_GT(job, before);
  wait_job("mfp", job);
  d = decode("mfp");
  EXPECT_FALSE(has_line(d.attrs, "^attr joblist 19 04" + hex_of("9999") + "$")) << d.attrs;
}

}  // namespace
