// The controller in real GTK against a private cupsd: which pages and
// widgets each printer shows, re-initialisation for the other printer,
// nested dialog loops, and the identity prompts before printing.
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/panel/controller/panel-fixture.h"

namespace {

using namespace telv::panel::test;

// What one print queue must show. ExpectPrinter checks the pages in both directions, while for
// other widgets it looks just at those named in `shown` or `hidden`.
struct Expectation {
  const char *queue;
  std::set<std::string> pages;      // shown notebook pages (grid names)
  std::vector<const char *> shown;  // widgets that must be visible
  std::vector<const char *> hidden;
};

// The full set of pages to check. A page listed here but missing from Expectation::pages must be
// hidden, so a new notebook page has to be added here to be checked at all.
const char *const kAllPages[] = {"grid_PageSetup", "grid_PaperSource", "grid_Finishing",
                                 "grid_Quality", "grid_Job"};

// grid_Finishing is absent, so that page must be hidden. The widgets in the last list all appear
// in the shown list of kColour, so switching between the two queues tests them both appearing and
// disappearing.
const Expectation kMono = {
    kMonoQueue,
    {"grid_PageSetup", "grid_PaperSource", "grid_Quality", "grid_Job"},
    {"PaperSize_combo", "Duplex_combo", "BindEdge_combo", "Collate_checkbutton", "InputSlot_combo",
     "MediaType_combo", "Resolution_combo", "TonerSaving_checkbutton", "BannerStart_combo",
     "Nup_combo", "Portrait_radiobutton"},
    {"Booklet_combo", "ColorMode_combo", "ColorMode_label", "JobExecMode_combo", "JobAccount_box",
     "UserAuthentication_box", "DisableJobAccountingBW_checkbutton", "StapleLocation_combo"}};

const Expectation kColour = {
    kColourQueue,
    {"grid_PageSetup", "grid_PaperSource", "grid_Finishing", "grid_Quality", "grid_Job"},
    {"PaperSize_combo", "Booklet_combo", "ColorMode_combo", "ColorMode_label", "JobExecMode_combo",
     "StapleLocation_combo", "Punch_combo", "OutputPartition_combo", "OutputBin_combo",
     "JobAccount_box", "UserAuthentication_box", "DisableJobAccountingBW_checkbutton"},
    {}};

class ControllerTest : public PanelTest {
 protected:
  // Compares the widgets with `e`; a controller must be initialised. The ASSERT leaves just this
  // helper, so the calling test goes on after a missing page. gtk_widget_get_visible reads the
  // widget's own flag, not that of its parents, so the checks work while the dialog itself is not
  // open.
  void ExpectPrinter(const Expectation &e) {
    SCOPED_TRACE(e.queue);
    for (const char *page : kAllPages) {
      GtkWidget *w = W(page);
      ASSERT_NE(w, nullptr) << page;
      EXPECT_EQ(gtk_widget_get_visible(w) != FALSE, e.pages.count(page) != 0) << page;
    }
    for (const char *name : e.shown) EXPECT_TRUE(gtk_widget_get_visible(W(name))) << name;
    for (const char *name : e.hidden) EXPECT_FALSE(gtk_widget_get_visible(W(name))) << name;
  }

  // Finds the entry of a dialog in the global list by name, or returns null when the dialog is not
  // registered. The entry still belongs to the list, so it must not be kept across another Init.
  static const DialogEntry *Entry(const char *name) {
    for (GList *l = g_topwidget_list; l; l = l->next) {
      auto *e = static_cast<const DialogEntry *>(l->data);
      if (std::strcmp(e->name, name) == 0) return e;
    }
    return nullptr;
  }
  // Counts how often an option's id stands in the save list of a dialog. Expecting exactly 1
  // therefore also rules out a double registration. An unknown dialog gives 0 too, so 0 does not
  // tell a missing dialog from a missing option.
  static int Registered(const char *dialog, const char *id_name) {
    const DialogEntry *e = Entry(dialog);
    int n = 0;
    for (GList *l = e ? e->save_list : nullptr; l; l = l->next)
      n += static_cast<SavedOption *>(l->data)->id == GetModID(id_name);
    return n;
  }
  // The number of "clicked" handlers on `button` whose data is `data`.
  static guint ClickHandlers(const char *button, gpointer data) {
    // Null means that the description has no such signal. Matching on it would instead count
    // handlers that were connected with null data.
    if (data == nullptr) return 0;
    guint id = g_signal_lookup("clicked", GTK_TYPE_BUTTON);
    auto mask = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA);
    // The block call returns how many handlers matched, which makes it usable as a counter. The
    // function argument is ignored because the mask names just signal id and data.
    guint n = g_signal_handlers_block_matched(W(button), mask, id, 0, nullptr, nullptr, data);
    // Blocks add up per handler, so the same match has to be undone here; otherwise the button
    // would no longer react to clicks later in the test.
    g_signal_handlers_unblock_matched(W(button), mask, id, 0, nullptr, nullptr, data);
    return n;
  }
  // The handler data of the account button (the dialog it opens) and of the
  // main dialog's OK button (the dialog's name), from the description.
  static gpointer AccountButtonData() {
    // Walks the widgets of each function in the loaded description, so Init must have run. If the
    // button is not found the result is null, which ClickHandlers turns into 0.
    for (DescFunction *f = g_config_file_data->func_list; f; f = f->next)
      for (DescWidget *w = f->widget_list; w; w = w->next)
        if (std::strcmp(w->name, "JobAccount_button") == 0) return w->signal_list;
    return nullptr;
  }
  // Takes the head of the list without a check, so it relies on the description being loaded and
  // on the main dialog being its first special entry.
  static gpointer MainDialogData() { return g_config_file_data->special_list->name; }
};

// Closes the controller after each queue, so the second printer starts from nothing. Switching
// without closing is tested separately in ReinitialisationFollowsTheOtherPrinter.
TEST_F(ControllerTest, EachPrinterShowsItsOwnPagesAndWidgets) {
  for (const Expectation *e : {&kMono, &kColour}) {
    ASSERT_EQ(Init(e->queue), 1) << e->queue;
    EXPECT_EQ(Current(ID_PRINTERNAME), e->queue);
    ExpectPrinter(*e);
    CloseController();
    EXPECT_EQ(g_kelpan_xml, nullptr);
    EXPECT_EQ(g_kelpan_data, nullptr);
  }
}

TEST_F(ControllerTest, OptionsAreRegisteredWithTheDialogsThatShowThem) {
  ASSERT_EQ(Init(kColourQueue), 1);
  EXPECT_EQ(Registered("MainDlg", "ID_PAGESIZE"), 1);
  EXPECT_EQ(Registered("MainDlg", "ID_QXCOLORMODE"), 1);
  // An option edited in a sub-dialog belongs to it and to the main dialog.
  EXPECT_EQ(Registered("JobAccountDlg", "ID_JOBACCOUNT_ID"), 1);
  EXPECT_EQ(Registered("MainDlg", "ID_JOBACCOUNT_ID"), 1);
  EXPECT_EQ(Registered("JobAccountDlg", "ID_PAGESIZE"), 0);
  EXPECT_EQ(Registered("IdPassWdDlg", "ID_SECURED_USRNAME"), 1);

  // Switches printer without closing the controller. ID_PAGESIZE must again be counted once: an
  // entry kept from the colour printer would make it 2.
  ASSERT_EQ(Init(kMonoQueue, nullptr, 0), 1);
  EXPECT_EQ(Registered("MainDlg", "ID_PAGESIZE"), 1);
  EXPECT_EQ(Registered("MainDlg", "ID_QXCOLORMODE"), 0);
  EXPECT_EQ(Registered("JobAccountDlg", "ID_JOBACCOUNT_ID"), 0);
}

// Goes mono, colour, mono, colour on one controller, so each printer is also reached after the
// other has left its state behind.
TEST_F(ControllerTest, ReinitialisationFollowsTheOtherPrinter) {
  ASSERT_EQ(Init(kMonoQueue), 1);
  ExpectPrinter(kMono);
  EXPECT_EQ(ClickHandlers("JobAccount_button", AccountButtonData()), 0u);

  ASSERT_EQ(Init(kColourQueue, nullptr, 0), 1);
  ExpectPrinter(kColour);
  // The account button of a function new to this printer got its signal.
  EXPECT_EQ(ClickHandlers("JobAccount_button", AccountButtonData()), 1u);

  ASSERT_EQ(Init(kMonoQueue, nullptr, 0), 1);
  ExpectPrinter(kMono);
  ASSERT_EQ(Init(kColourQueue, nullptr, 0), 1);
  ExpectPrinter(kColour);
  // This is the second visit to the colour printer. A count of 2 would mean that the signal was
  // connected again on top of the old one, and one click would run the handler twice.
  EXPECT_EQ(ClickHandlers("JobAccount_button", AccountButtonData()), 1u);
  EXPECT_EQ(ClickHandlers("MainOK_button", MainDialogData()), 1u);
  // After four initialisations the list must still hold four dialogs; entries left over from
  // earlier rounds would raise the number.
  int dialogs = 0;
  for (GList *l = g_topwidget_list; l; l = l->next) ++dialogs;
  EXPECT_EQ(dialogs, 4);
}

TEST_F(ControllerTest, MainDialogRunsItsOwnLoopAndLeavesTheHostsAlone) {
  ASSERT_EQ(Init(kColourQueue), 1);
  GtkWidget *dlg = W("MainDlg");
  // Shows that the callback ran. Without this flag the expectations inside it could be skipped
  // unnoticed.
  bool checked = false;
  guint dog = ArmWatchdog(30, "main dialog");
  // The callback has to be set up before ShowDialog, which does not return until the dialog is
  // closed. That blocking also keeps the locals captured by reference alive while it runs.
  WhenShown(dlg, [&] {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dlg)), kColourQueue);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dlg)), GTK_WINDOW(host_));
    GtkNotebook *nb = GTK_NOTEBOOK(W("MainNotebook"));
    // Pages are hidden per printer, so the notebook must not open on one that this printer does
    // not show.
    EXPECT_TRUE(
        gtk_widget_get_visible(gtk_notebook_get_nth_page(nb, gtk_notebook_get_current_page(nb))));
    // Opening it again while it is open does nothing (no second loop).
    ShowDialog("MainDlg", 1);
    // Closing a dialog that was never opened does nothing either.
    HideDialog("JobAccountDlg", 0);
    EXPECT_TRUE(gtk_widget_get_visible(dlg));
    checked = true;
    // Ends the dialog's loop and lets the outer ShowDialog return.
    gtk_button_clicked(GTK_BUTTON(W("MainOK_button")));
  });
  ShowDialog("MainDlg", 1);
  DisarmWatchdog(dog);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(gtk_widget_get_visible(dlg));

  // HideDialog outside any dialog loop must not end the host's loop.
  GMainLoop *host_loop = g_main_loop_new(nullptr, FALSE);
  bool host_loop_survived = false;
  dog = ArmWatchdog(30, "host loop");
  // Queued ahead of the callback that quits the loop, so that HideDialog meets host_loop running
  // with no dialog open. If it ended that loop, g_main_loop_run could return before the second
  // callback set the flag.
  WhenReady([] { return true; }, [] { HideDialog("MainDlg", 0); });
  WhenReady([] { return true; },
            [&] {
              host_loop_survived = true;
              g_main_loop_quit(host_loop);
            });
  g_main_loop_run(host_loop);
  DisarmWatchdog(dog);
  g_main_loop_unref(host_loop);
  EXPECT_TRUE(host_loop_survived);
}

// How the simulated user answers a prompt.
enum class Answer { kOk, kCancel, kClose, kEmptyOkThenOk };

// Names of the builder objects that the simulated user needs for one prompt. `required` lists the
// entries that must hold text before OK closes the dialog.
struct Prompt {
  const char *dialog;
  const char *ok;
  const char *cancel;
  std::vector<const char *> required;
};

// Responder keeps pointers to these rows in queued callbacks, which works because the table lives
// as long as the program. Visible() takes the first mapped dialog in this order, so it expects one
// prompt at a time.
const Prompt kPrompts[] = {
    {"JobAccountDlg", "JobAccountOK_button", "JobAccountCancel_button", {"JobAccountID_entry"}},
    {"UserAuthenticationDlg",
     "UserAuthenticationOK_button",
     "UserAuthenticationCancel_button",
     {"UserAuthenticationUserName_entry"}},
    {"IdPassWdDlg", "IdPassWdOK_button", "IdPassWdCancel_button", {"ID_entry", "PassWd_entry"}},
};

// Answers every prompt that appears with `answer` and records the dialogs in
// the order they appeared; `stayed_open` tells whether OK with an empty
// required entry left the dialog open. The idle callbacks share the state,
// so callbacks still queued when a responder ends find it retired.
class Responder {
 public:
  // Create it before the call that opens the prompts: that call blocks in the dialog loops, and
  // the answers come from callbacks running inside them.
  explicit Responder(Answer answer) : state_(std::make_shared<State>()) {
    state_->answer = answer;
    Arm(state_);
  }
  ~Responder() { state_->retired = true; }
  const std::vector<std::string> &seen() const { return state_->seen; }
  bool stayed_open() const { return state_->stayed_open; }

 private:
  struct State {
    Answer answer = Answer::kOk;
    bool retired = false;
    // Starts true and is only combined with AND, so one dialog that closes on empty entries makes
    // it false for good. Answers that do not try empty entries leave it true, which lets the test
    // check it for each row.
    bool stayed_open = true;
    std::vector<std::string> seen;
  };
  using Shared = std::shared_ptr<State>;

  // Looks the object up in the global builder on each call, so the controller has to stay open
  // while a responder is active.
  static GtkWidget *Get(const char *name) {
    return GTK_WIDGET(gtk_builder_get_object(g_kelpan_xml, name));
  }
  // Tests for mapped rather than for the visible flag, so a prompt counts once its window has been
  // put up. Returns null when none is.
  static const Prompt *Visible() {
    for (const Prompt &p : kPrompts)
      if (gtk_widget_get_mapped(Get(p.dialog))) return &p;
    return nullptr;
  }
  // Writes the same text into each required entry. Text from an earlier prompt is replaced.
  static void Fill(const Prompt &p, const char *text) {
    for (const char *e : p.required) gtk_entry_set_text(GTK_ENTRY(Get(e)), text);
  }
  // Waits for the next prompt. The condition also holds once the responder is retired, so a wait
  // for a prompt that does not come ends instead of going on into the next row.
  static void Arm(Shared state) {
    WhenReady([state] { return state->retired || Visible() != nullptr; },
              [state] {
                // Visible() may be null when the wait ended through retirement, so it is
                // dereferenced only after that check.
                if (!state->retired) Respond(state, *Visible());
              });
  }
  static void Respond(Shared state, const Prompt &p) {
    // Recorded before answering, so cancelled and closed prompts appear in the list as well, in
    // the order they came up.
    state->seen.push_back(p.dialog);
    switch (state->answer) {
      case Answer::kOk:
        Fill(p, "1234");
        gtk_button_clicked(GTK_BUTTON(Get(p.ok)));
        break;
      case Answer::kCancel:
        gtk_button_clicked(GTK_BUTTON(Get(p.cancel)));
        break;
      case Answer::kClose:
        // GTK delivers the close request later from the main loop, so the dialog is still up when
        // this call returns. The wait below covers that.
        gtk_window_close(GTK_WINDOW(Get(p.dialog)));
        break;
      case Answer::kEmptyOkThenOk:
        // Empties the entries explicitly, because an earlier row on the same controller may have
        // left "1234" in them.
        Fill(p, "");
        gtk_button_clicked(GTK_BUTTON(Get(p.ok)));
        // The click runs its handlers before it returns, so the flag already shows whether OK was
        // refused.
        state->stayed_open = state->stayed_open && gtk_widget_get_visible(Get(p.dialog));
        Fill(p, "1234");
        gtk_button_clicked(GTK_BUTTON(Get(p.ok)));
        break;
    }
    // Answer the next prompt only once this one is gone.
    const Prompt *prompt = &p;
    // Arming at once would find the same dialog still mapped, answer it again and list it twice in
    // `seen`.
    WhenReady(
        [state, prompt] { return state->retired || !gtk_widget_get_mapped(Get(prompt->dialog)); },
        [state] {
          if (!state->retired) Arm(state);
        });
  }
  Shared state_;
};

// Each row sets the account record and the options, runs ExecJobMode with a simulated user, and
// compares the result and the prompts. All rows share one controller, so a row must set each value
// it depends on; nothing is reset between them.
TEST_F(ControllerTest, ExecJobModeAsksForWhatTheOptionsRequire) {
  struct Row {
    const char *what;
    int account, bw_exempt;
    const char *colour;
    int userauth;
    const char *exec_mode;
    Answer answer;
    // Expected return value of ExecJobMode: 1 when no prompt was needed or all were confirmed, 0
    // when one was cancelled or closed.
    int result;
    std::vector<std::string> dialogs;
  };
  // The exemption needs both the setting and a mono job: with account 1 and bw_exempt 1, "color"
  // still asks for the account and "mono" does not; with bw_exempt 0, "mono" asks too. When all
  // prompts apply, the order is account, user authentication, then secured print.
  const Row rows[] = {
      {"plain print", 0, 0, "color", 0, "print", Answer::kOk, 1, {}},
      {"hold", 0, 0, "color", 0, "hold", Answer::kOk, 1, {}},
      {"accounting, colour job", 1, 1, "color", 0, "print", Answer::kOk, 1, {"JobAccountDlg"}},
      {"accounting, black-and-white exempt", 1, 1, "mono", 0, "print", Answer::kOk, 1, {}},
      {"accounting, not exempt", 1, 0, "mono", 0, "print", Answer::kOk, 1, {"JobAccountDlg"}},
      {"accounting cancelled", 1, 0, "color", 0, "print", Answer::kCancel, 0, {"JobAccountDlg"}},
      {"accounting closed", 1, 0, "color", 0, "print", Answer::kClose, 0, {"JobAccountDlg"}},
      {"user authentication", 0, 0, "color", 1, "print", Answer::kOk, 1, {"UserAuthenticationDlg"}},
      {"user authentication cancelled",
       0,
       0,
       "color",
       1,
       "print",
       Answer::kCancel,
       0,
       {"UserAuthenticationDlg"}},
      {"secured print", 0, 0, "color", 0, "secured", Answer::kOk, 1, {"IdPassWdDlg"}},
      {"secured print cancelled", 0, 0, "color", 0, "secured", Answer::kCancel, 0, {"IdPassWdDlg"}},
      {"all three",
       1,
       0,
       "color",
       1,
       "secured",
       Answer::kOk,
       1,
       {"JobAccountDlg", "UserAuthenticationDlg", "IdPassWdDlg"}},
      {"empty required entries keep the dialogs open",
       1,
       0,
       "color",
       1,
       "secured",
       Answer::kEmptyOkThenOk,
       1,
       {"JobAccountDlg", "UserAuthenticationDlg", "IdPassWdDlg"}},
  };
  ASSERT_EQ(Init(kColourQueue, "/tmp/doc.ps"), 1);
  ASSERT_EQ(GetDataInt(1016, 0), 1) << "the colour printer supports accounting";
  // Must stop the test here, since the loop below writes through this pointer.
  ASSERT_NE(g_kelpan_data->ppd_opt->job_account, nullptr);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // The account settings are written into the store's record as the
    // account files would fill it; the PPD options go through the store.
    JobAccount *account = g_kelpan_data->ppd_opt->job_account;
    account->show_account = r.account;
    account->disable_bw = r.bw_exempt;
    account->use_userauth = r.userauth;
    Set(ID_QXCOLORMODE, r.colour);
    Set(28, r.exec_mode);
    // Reads the settings back before the call, so that a failing row points at the choice of
    // prompts and not at values that did not reach the store.
    ASSERT_EQ(GetDataInt(1011, -1), r.account);
    ASSERT_EQ(GetDataInt(1126, -1), r.userauth);
    ASSERT_EQ(Current(ID_QXCOLORMODE), r.colour);
    ASSERT_EQ(Current(28), r.exec_mode);
    guint dog = ArmWatchdog(30, r.what);
    // Declared inside the loop so that it is retired at the end of the row, and its leftover
    // callbacks do not answer the prompts of the next one.
    Responder responder(r.answer);
    EXPECT_EQ(ExecJobMode(), r.result);
    DisarmWatchdog(dog);
    // A prompt that a row does not expect is also answered and recorded, so it shows up as a
    // difference here instead of blocking the run.
    EXPECT_EQ(responder.seen(), r.dialogs);
    EXPECT_TRUE(responder.stayed_open());
  }
}

}  // namespace

namespace {

using namespace telv::panel::test;

class LoadTestTest : public PanelTest {};

TEST_F(LoadTestTest, KeyTestsOnTheColourPrinter) {
  ASSERT_EQ(Init(kColourQueue), 1);
  // The current duplex value as the store spells it.
  const std::string duplex = Current(ID_DUPLEX);
  // The rows borrow this string through c_str(), so it must outlive them. An empty value would
  // make the comparisons below meaningless.
  ASSERT_FALSE(duplex.empty());
  struct Row {
    const char *name, *value, *type;
    int expected;
  };
  // Without a type the value must be the current one, and "no" turns that around. In these rows
  // "include" asks whether the name is a choice, while "other" gives 1 as soon as one listed name
  // is not: "Auto,Cas1" gives 0 and "Auto,Tray9" gives 1.
  const Row rows[] = {
      {"ID_DUPLEX", duplex.c_str(), nullptr, 1},
      {"ID_DUPLEX", duplex.c_str(), "no", 0},
      {"ID_DUPLEX", "NoSuchValue", nullptr, 0},
      {"ID_DUPLEX", "NoSuchValue", "no", 1},
      {"ID_DUPLEX", nullptr, nullptr, 1},
      // Whole choice names: "Cas" is no choice even though "Cas3" is.
      {"ID_INPUTSLOT", "Cas3", "include", 1},
      {"ID_INPUTSLOT", "Cas", "include", 0},
      {"ID_INPUTSLOT", "Auto,Cas1", "other", 0},
      {"ID_INPUTSLOT", "Auto,Tray9", "other", 1},
      {"ID_INPUTSLOT", "Cas", "other", 1},
      // Presence tests ignore value and type.
      {"ID_QXCOLORMODE", "anything", "no", 1},
      {"ID_RESOLUTION", "x", nullptr, 1},
      {"ID_DUPLEX", duplex.c_str(), "or", 0},
      {"ID_NO_SUCH_OPTION", nullptr, nullptr, 0},
  };
  for (const Row &r : rows) {
    // The casts are needed because DescKey has non-const pointers, although some of them point to
    // string literals; FindKey must therefore not write through them. The last member links to the
    // next key and is null for a single key.
    DescKey key = {const_cast<char *>(r.name), const_cast<char *>(r.value),
                   const_cast<char *>(r.type), nullptr};
    EXPECT_EQ(FindKey(&key, g_kelpan_data), r.expected)
        << r.name << " " << (r.value ? r.value : "-") << " " << (r.type ? r.type : "-");
  }
}

// The keys are tested as a chain through IsNeedLoadFunc. FindKey on its own gives 0 for an "or"
// key even when the option exists, as KeyTestsOnTheColourPrinter expects, so the two results must
// not be mixed up.
TEST_F(LoadTestTest, OrKeysLoadAFunctionWhenAnyOptionExists) {
  struct Row {
    const char *queue;
    const char *first, *second;
    int expected;
  };
  const Row rows[] = {
      {kColourQueue, "ID_STAPLELOCATION", "ID_NO_SUCH_OPTION", 1},
      {kMonoQueue, "ID_STAPLELOCATION", "ID_QXPUNCH", 0},
      {kMonoQueue, "ID_QXPUNCH", "ID_DUPLEX", 1},
      // A one-choice colour mode counts as absent.
      {kMonoQueue, "ID_QXCOLORMODE", "ID_NO_SUCH_OPTION", 0},
  };
  for (const Row &r : rows) {
    ASSERT_EQ(Init(r.queue), 1);
    char or_type[] = "or";
    DescKey second = {const_cast<char *>(r.second), nullptr, or_type, nullptr};
    // Points to `second`, which therefore has to be declared first. Both keys live on the stack of
    // this iteration, so `func` must not be used beyond it.
    DescKey first = {const_cast<char *>(r.first), nullptr, or_type, &second};
    // Zeroed so that the answer depends on the key list alone.
    DescFunction func = {};
    func.key_list = &first;
    EXPECT_EQ(IsNeedLoadFunc(&func), r.expected) << r.queue << " " << r.first << " " << r.second;
  }
}

// Uses no fixture, because these functions are tested without an open controller.
TEST(ControllerAccessors, SignalCounterAndCharacterSet) {
  SigInit();
  // The results fit a counter that is compared with zero before it changes. The two disables see 0
  // and 1, the enables see 2, 1 and 0, and the last disable sees 0 again, so 1 is returned just
  // where the counter was zero.
  EXPECT_EQ(SigDisable(), 1);
  EXPECT_EQ(SigDisable(), 0);
  EXPECT_EQ(SigEnable(), 0);
  EXPECT_EQ(SigEnable(), 0);
  EXPECT_EQ(SigEnable(), 1) << "the counter does not go below zero";
  EXPECT_EQ(SigDisable(), 1);
  // The last disable left the counter raised; this resets it for tests that run later in the same
  // process.
  SigInit();

  struct Row {
    const char *lc_ctype, *lang;
    int expected;
  };
  // LC_CTYPE goes before LANG: "C" with a Japanese LANG gives 0. "JA" shows that upper case and a
  // bare language code are accepted too.
  const Row rows[] = {{"ja_JP.UTF-8", nullptr, 2},
                      {nullptr, "JA", 2},
                      {"C", "ja_JP.UTF-8", 0},
                      {nullptr, "de_DE.UTF-8", 0},
                      {nullptr, nullptr, 0}};
  for (const Row &r : rows) {
    // Both variables are set or removed in each row, so a value from the row before cannot decide
    // the result.
    if (r.lc_ctype)
      g_setenv("LC_CTYPE", r.lc_ctype, TRUE);
    else
      g_unsetenv("LC_CTYPE");
    if (r.lang)
      g_setenv("LANG", r.lang, TRUE);
    else
      g_unsetenv("LANG");
    EXPECT_EQ(GetCharSet(), r.expected)
        << (r.lc_ctype ? r.lc_ctype : "-") << " " << (r.lang ? r.lang : "-");
  }
  // The environment belongs to the whole process, so the variables are removed before other tests
  // run.
  g_unsetenv("LC_CTYPE");
  g_unsetenv("LANG");
  EXPECT_EQ(IsUS(), 0) << "no store";
}

}  // namespace

namespace {

using namespace telv::panel::test;

class HostWindowTest : public PanelTest {};

TEST_F(HostWindowTest, AHostWindowDestroyedFirstIsNotUsedAsParent) {
  ASSERT_EQ(Init(kColourQueue), 1);
  gtk_widget_destroy(host_);
  host_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // for TearDown
  // Destroying the host must also clear the controller's global pointer; otherwise the next dialog
  // would take a freed window as its parent.
  EXPECT_EQ(g_main_dlg, nullptr);
  GtkWidget *dlg = W("JobAccountDlg");
  bool seen = false;
  guint dog = ArmWatchdog(30, "dialog without a host window");
  WhenShown(dlg, [&] {
    seen = true;
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dlg)), nullptr);
    // Cancel closes the dialog and so lets the blocking ShowDialog below return.
    gtk_button_clicked(GTK_BUTTON(W("JobAccountCancel_button")));
  });
  ShowDialog("JobAccountDlg", 1);
  DisarmWatchdog(dog);
  EXPECT_TRUE(seen);
}

}  // namespace
