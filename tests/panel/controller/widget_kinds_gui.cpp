// Widget kinds that the panel's own dialogs do not use yet (spin buttons,
// text views, range labels), change-list parsing and the store's named
// snapshots, in real GTK against a private cupsd. The extra widgets are added
// to the controller's builder and described by a small description of the
// test's own; key texts come from a key-text folder of the test.
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "panel/controller/widgets.h"
#include "tests/panel/controller/panel-fixture.h"
#include "tests/panel/controller/temp-dir.h"

namespace {

using namespace telv::panel::test;

// Runs the controller's widget operations on widgets that the test adds to the live panel. The
// fixture starts the panel on the colour queue, extends its builder, parses a description of its
// own and loads key texts from a temporary folder. Tests then load a described widget through the
// widget table, change either the widget or the store, and read the other side back. The
// controller's builder and store are globals shared by all these steps, so the panel must be
// started before anything is added. Refreshes called directly are bracketed by SigDisable and
// SigEnable.
constexpr int kTabShift = 1047;  // a device value kept as a double
constexpr int kDocName = 1008;   // secured document name, free text
constexpr int kGutter = 1007;
constexpr int kDataName = 1004;  // 0: the user enters a name, 1: the file's name

// The ids are the names by which W() and the description find these widgets. The adjustment runs
// from GTK's default of 0 up to 100, wider than the described 5 to 50, so a test can tell that the
// description's bounds were applied.
const char kUi[] = R"(<interface>
  <object class="GtkAdjustment" id="TabAdjustment"><property name="upper">100</property></object>
  <object class="GtkWindow" id="KindsWindow">
    <child><object class="GtkBox">
      <property name="orientation">vertical</property>
      <child><object class="GtkSpinButton" id="Tab_spinbutton">
        <property name="adjustment">TabAdjustment</property></object></child>
      <child><object class="GtkTextView" id="Note_textview"/></child>
      <child><object class="GtkLabel" id="IntRange_label"/></child>
      <child><object class="GtkLabel" id="DoubleRange_label"/></child>
      <child><object class="GtkLabel" id="BadRange_label"/></child>
      <child><object class="GtkLabel" id="WriteRange_label"/></child>
      <child><object class="GtkLabel" id="OneBound_label"/></child>
      <child><object class="GtkButton" id="Open_button"/></child>
      <child><object class="GtkRadioButton" id="EnterName_radiobutton"/></child>
      <child><object class="GtkRadioButton" id="UseFileName_radiobutton">
        <property name="group">EnterName_radiobutton</property></object></child>
    </object></child>
  </object>
</interface>)";

// The entries are chosen for their edge cases. "max" stands before "min" for the spin button,
// DoubleRange_label has two texts picked by its number kind, and OneBound_label has no minimum.
// Open_button lists "secured" twice with different dialogs, so that the order of conditions
// matters.
const char kDescription[] = R"(<configuration>
  <function name="Kinds">
    <ID name="ID_QXTABSHIFT"/>
    <widget name="Tab_spinbutton" type="spinbutton">
      <property name="text" id="ID_QXTABSHIFT" def="12.7"/>
      <property name="digit" value="1"/>
      <property name="max" def="50"/>
      <property name="min" def="5"/>
      <signal name="value_changed" id="ID_QXTABSHIFT"/>
    </widget>
    <widget name="Note_textview" type="textview">
      <property name="text" id="ID_SECURED_DOCNAME"/>
      <property name="length" value="5"/>
      <signal name="changed" id="ID_SECURED_DOCNAME"/>
      <signal name="focus_out_event" id="ID_SECURED_DOCNAME"/>
    </widget>
    <widget name="IntRange_label" type="label">
      <property name="digit" value="int"/>
      <property name="min" def="1"/>
      <property name="max" def="999"/>
      <property name="text" res="RangeInt"/>
    </widget>
    <widget name="DoubleRange_label" type="label">
      <property name="digit" value="double"/>
      <property name="min" def="0.5"/>
      <property name="max" def="20.5"/>
      <property name="text" value="int" res="RangeInt"/>
      <property name="text" value="double" res="RangeDouble"/>
    </widget>
    <widget name="BadRange_label" type="label">
      <property name="digit" value="int"/>
      <property name="min" def="1"/>
      <property name="max" def="9"/>
      <property name="text" res="RangeString"/>
    </widget>
    <widget name="WriteRange_label" type="label">
      <property name="digit" value="int"/>
      <property name="min" def="1"/>
      <property name="max" def="9"/>
      <property name="text" res="RangeWrite"/>
    </widget>
    <widget name="OneBound_label" type="label">
      <property name="digit" value="int"/>
      <property name="max" def="999"/>
      <property name="text" res="UpTo"/>
    </widget>
    <widget name="Open_button" type="button">
      <signal name="clicked">
        <condition id="ID_QXJOBEXECMODE" value="hold" widget="JobAccountDlg"/>
        <condition id="ID_QXJOBEXECMODE" value="secured" widget="IdPassWdDlg"/>
        <condition id="ID_QXJOBEXECMODE" value="secured" widget="UserAuthenticationDlg"/>
      </signal>
    </widget>
    <widget name="UseFileName_radiobutton" type="radiobutton" func="True"/>
  </function>
</configuration>)";

// RangeInt, RangeDouble and UpTo take the numbers they are given. RangeString would treat numbers
// as string pointers, and %n in RangeWrite would write through an argument, so neither may ever
// reach a printf-style call with these values.
const char kKeyTexts[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<KeyTextList>
  <Item key="RangeInt">%d-%d</Item>
  <Item key="RangeDouble">(%.1f to %.1f mm)</Item>
  <Item key="RangeString">%s%s</Item>
  <Item key="RangeWrite">%d%n</Item>
  <Item key="UpTo">up to %d copies, and that is a rather long text</Item>
</KeyTextList>)";

class WidgetKindsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_EQ(Init(kColourQueue), 1);
    // The widgets go into the controller's own builder, which exists only after Init; the
    // controller's functions look names up there. The length of -1 means that the text ends at its
    // NUL.
    ASSERT_NE(gtk_builder_add_from_string(g_kelpan_xml, kUi, -1, nullptr), 0u);
    description_ = ParseConfigureFile(dir_.Write("kinds.xml", kDescription).c_str());
    ASSERT_NE(description_, nullptr);
    // The file must be on disk before the list is loaded from its folder.
    dir_.Write("common_telv.res", kKeyTexts);
    InitKeyTextList(dir_.path().c_str(), nullptr);
  }
  void TearDown() override {
    // The test's description is freed first, then the base class closes the controller and
    // destroys the host. The temporary folder goes last, when the fixture object itself is
    // destroyed.
    FreeConfigfileData(description_);
    PanelTest::TearDown();
  }
  // Searches the first function alone, which is enough for kDescription. Load() uses the result
  // unchecked, so its argument must be a widget named there.
  DescWidget *Described(const char *name) {
    for (DescWidget *w = description_->func_list->widget_list; w; w = w->next)
      if (std::strcmp(w->name, name) == 0) return w;
    return nullptr;
  }
  // Runs the kind's init and connect operations, as loading does.
  void Load(const char *name) {
    DescWidget *w = Described(name);
    // The table ends at a row without a name, and either operation of a row may be null.
    // Connecting comes before initialising, so handlers are already in place when the first value
    // is set.
    for (const WidgetTable *row = g_widget_table; row->name; ++row) {
      if (std::strcmp(row->name, w->type) != 0) continue;
      if (row->connect) row->connect(g_kelpan_xml, g_kelpan_data, w);
      if (row->init) row->init(g_kelpan_xml, g_kelpan_data, w);
    }
  }
  static std::string LabelText(const char *name) { return gtk_label_get_text(GTK_LABEL(W(name))); }
  static std::string ViewText(const char *name) {
    // The returned text belongs to the caller and is released with g_free; a null counts as empty.
    char *t = GetTextofTextView(name);
    std::string s = t ? t : "";
    g_free(t);
    return s;
  }

  TempDir dir_;
  DescFile *description_ = nullptr;
};

// The locales a host may run in; numbers must not depend on them.
class NumbersInLocales : public WidgetKindsTest,
                         public ::testing::WithParamInterface<const char *> {
 protected:
  void SetUp() override {
    // The name is copied because a later setlocale call may overwrite the string it returned.
    old_ = std::setlocale(LC_ALL, nullptr);
    // The locale is switched before the panel starts, so parsing and widget setup run under it
    // too.
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam();
    WidgetKindsTest::SetUp();
  }
  void TearDown() override {
    // The panel is closed while its locale still holds, and the earlier locale returns afterwards.
    WidgetKindsTest::TearDown();
    std::setlocale(LC_ALL, old_.c_str());
  }
  std::string old_;
};

TEST_P(NumbersInLocales, SpinButtonDoublesRoundTripAndRangesAreOrdered) {
  // The description writes 12.7 with a point. Under de_DE the decimal mark is a comma, so a
  // locale-dependent parse would stop at the point and yield 12.
  Load("Tab_spinbutton");
  GtkSpinButton *spin = GTK_SPIN_BUTTON(W("Tab_spinbutton"));
  double lower = 0, upper = 0;
  gtk_spin_button_get_range(spin, &lower, &upper);
  EXPECT_DOUBLE_EQ(lower, 5);
  EXPECT_DOUBLE_EQ(upper, 50);
  EXPECT_EQ(gtk_spin_button_get_digits(spin), 1u);
  EXPECT_NEAR(gtk_spin_button_get_value(spin), 12.7, 1e-9);
  for (double x : {12.7, 20.5, 5.0, 49.9}) {
    SCOPED_TRACE(x);
    // Setting the widget reaches the store through the handler that Load() connected. The fallback
    // of -1 in the next line lies outside 5 to 50, so an unreadable stored value cannot pass for a
    // real one.
    gtk_spin_button_set_value(spin, x);
    EXPECT_NEAR(GetCurrOptDouble(kTabShift, -1), x, 1e-6);
    // The refresh puts the stored number back unchanged.
    SigDisable();
    // Runs the opposite direction, from store to widget. Signals are held so that the refresh is
    // not taken for a user's change and written back.
    SetSpinButtonValue(Described("Tab_spinbutton"));
    SigEnable();
    EXPECT_NEAR(gtk_spin_button_get_value(spin), x, 1e-6);
  }
}

TEST_P(NumbersInLocales, RangeLabelsUseOnlyFormatsThatFitTheirNumbers) {
  // Shown numbers follow the locale although the description's do not: 0.5 and 20.5 give "(0.5 to
  // 20.5 mm)" under C.UTF-8 and "(0,5 to 20,5 mm)" under de_DE. The cut text ends with "that is "
  // including its trailing space, which is the 30th character.
  const struct {
    const char *label;
    std::string shown;
  } cases[] = {
      {"IntRange_label", "1-999"},
      {"DoubleRange_label", std::string("(0") + *localeconv()->decimal_point + "5 to 20" +
                                *localeconv()->decimal_point + "5 mm)"},
      // Conversions that do not take the numbers: the text as it is.
      {"BadRange_label", "%s%s"},
      {"WriteRange_label", "%d%n"},
      // Cut to 30 characters.
      {"OneBound_label",
       std::string("up to 999 copies, and that is a rather long text").substr(0, 30)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    Load(c.label);
    EXPECT_EQ(LabelText(c.label), c.shown);
  }
}

// One locale has a decimal point and the other a comma. Both must be installed, since SetUp fails
// when setlocale refuses one.
INSTANTIATE_TEST_SUITE_P(Locales, NumbersInLocales, ::testing::Values("C.UTF-8", "de_DE.UTF-8"));

TEST_F(WidgetKindsTest, TextViewsCountTwoPerNonAsciiCharacterAndCommitOnFocusOut) {
  Load("Note_textview");
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(W("Note_textview")));
  // The limit of 5 comes from the description's "length". A character that does not fit is dropped
  // whole, never split into bytes: in the third case 2 + 2 = 4 fits although the text has five
  // bytes.
  const struct {
    std::string typed, kept;
  } cases[] = {
      {"abcd\xC3\xA9", "abcd"},              // 4 + 2 > 5
      {"abc\xC3\xA9", "abc\xC3\xA9"},        // 3 + 2 = 5
      {"ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},  // a 3-byte character also counts 2
      {"abcdefgh", "abcde"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    // Emptying the buffer makes each case count from zero.
    gtk_text_buffer_set_text(buffer, "", 0);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    // GTK emits "changed" during the insertion itself, so the trimmed text can be read at once
    // without running the main loop.
    gtk_text_buffer_insert(buffer, &end, c.typed.c_str(), -1);
    EXPECT_EQ(ViewText("Note_textview"), c.kept);
  }
  // A made-up focus event stands in for a real loss of focus, so the hidden window need not be
  // shown. The signal returns a boolean, hence the place for its result.
  GdkEvent *focus = gdk_event_new(GDK_FOCUS_CHANGE);
  focus->focus_change.in = FALSE;
  gboolean handled = FALSE;
  g_signal_emit_by_name(W("Note_textview"), "focus-out-event", focus, &handled);
  gdk_event_free(focus);
  // The last case left "abcde" in the buffer, and the store must hold that trimmed text rather
  // than the eight typed letters.
  EXPECT_EQ(Current(kDocName), "abcde");
}

TEST_F(WidgetKindsTest, ChangeListsRefreshWholeNumericTokensUpToTheNewline) {
  // Token 5 refreshes the duplex combo. In "2\n5" it comes after the newline and is ignored, "x5"
  // is not wholly numeric, and "55" is another number, while an unusable "junk" does not stop the
  // 5 that follows it.
  const struct {
    const char *list;
    bool refreshes_duplex;
  } cases[] = {
      {"5", true},     {"2,5", true},       {"junk,5", true}, {"2\n5", false},
      {"2,x5", false}, {"NoChange", false}, {"55", false},    {"5\n", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.list);
    // The store changes without the widgets knowing.
    Set(ID_DUPLEX, "True");
    SigDisable();
    // A one-element list on the stack, its next and prev null. It replaces the combo's choices
    // with a single marker entry.
    GList one = {const_cast<char *>("stale"), nullptr, nullptr};
    SetGListToCombo("Duplex_combo", &one, "stale");
    UpdateWidget(-1, c.list);
    SigEnable();
    GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(W("Duplex_combo")));
    // A refresh rebuilds the two duplex choices, so a count of 2 means refreshed, and a count of 1
    // means that the marker is still there.
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr) == 2, c.refreshes_duplex);
    Set(ID_DUPLEX, "False");
  }
}

TEST_F(WidgetKindsTest, DisableSumsSaturateAndChoicesMatchWholeNames) {
  // The numbers in angle brackets are added: 0 + 1 + 2 = 3. Two entries of 2147483647 stay at that
  // value instead of wrapping to a negative sum, an unreadable number adds nothing, and a null
  // list gives -1.
  EXPECT_EQ(GetCurrDisable(-1, "A:A<0>,B<1>,C<2>"), 3);
  EXPECT_EQ(GetCurrDisable(-1, "A:A<2147483647>,B<2147483647>"), 2147483647);
  EXPECT_EQ(GetCurrDisable(-1, "A:A<junk>,B<4>"), 4);
  EXPECT_EQ(GetCurrDisable(-5, nullptr), -1);
  char *name = nullptr;
  // The text before the bracket comes back as a new string that the caller frees; "Tray10" must
  // keep its digits, which are not part of the value 3.
  EXPECT_EQ(GetValue(-1, "Tray10<3>", &name), 3);
  EXPECT_STREQ(name, "Tray10");
  g_free(name);
  // The value before the colon is compared without regard to case, so "tRUE" counts as on. "Truex"
  // merely begins like a true value and does not.
  EXPECT_EQ(GetActive(-1, "tRUE:True<0>,False<0>"), 1);
  EXPECT_EQ(GetActive(-1, "Truex"), 0);
}

// The store's named snapshots through its button events.
TEST_F(WidgetKindsTest, NamedSnapshotsKeepOnOkAndRestoreOnCancel) {
  const int show = 2503, ok = 2504, cancel = 2505;
  for (int close : {ok, cancel}) {
    SCOPED_TRACE(close == ok ? "OK" : "Cancel");
    Set(kTabShift, "12.7");
    Set(kGutter, "3");
    std::string gutter = Current(kGutter), media = Current(ID_MEDIATYPE);
    // Snapshots are taken under one spelling and closed below under another, since their names are
    // matched without regard to case.
    for (const char *name : {"Gutter", "prop"}) Set(show, name);
    Set(kGutter, "7");
    Set(ID_MEDIATYPE, "HEAVY2");
    // Had the store refused the new gutter, the Cancel round would pass without restoring
    // anything.
    ASSERT_NE(Current(kGutter), gutter);
    for (const char *name : {"GUTTER", "Prop"}) Set(close, name);
    if (close == ok) {
      EXPECT_NE(Current(kGutter), gutter);
      EXPECT_EQ(Current(ID_MEDIATYPE), "HEAVY2");
      // OK keeps HEAVY2, so the former media type is put back by hand before the Cancel round.
      Set(ID_MEDIATYPE, media.c_str());
    } else {
      EXPECT_EQ(Current(kGutter), gutter);
      EXPECT_EQ(Current(ID_MEDIATYPE), media);
    }
    // A dropped or restored snapshot is gone: a second Cancel changes nothing.
    Set(kGutter, "5");
    Set(cancel, "Gutter");
    EXPECT_NE(Current(kGutter), gutter);
  }
  // Without a job account record the account snapshots are not taken.
  // With one, Cancel brings the texts back, cut to their widths.
  std::string doc = Current(kDocName);
  // The stored text is read back after the change because 200 letters may be cut. Cancel must then
  // give the earlier name when there is an account record, or leave the changed one when there is
  // none.
  Set(show, "Secured");
  Set(kDocName, std::string(200, 'x').c_str());
  std::string changed = Current(kDocName);
  Set(cancel, "Secured");
  if (g_kelpan_data->ppd_opt->job_account == nullptr)
    EXPECT_EQ(Current(kDocName), changed);
  else
    EXPECT_EQ(Current(kDocName), doc);
}

// A button with conditions opens the dialog of the first condition that the
// option's current value meets, and none when no condition holds.
TEST_F(WidgetKindsTest, ButtonsOpenTheDialogOfTheFirstConditionThatHolds) {
  Load("Open_button");
  const struct {
    const char *exec_mode;
    const char *opened;  // null: no dialog
  } cases[] = {
      {"print", nullptr},
      {"hold", "JobAccountDlg"},
      {"secured", "IdPassWdDlg"},
  };
  // The two arrays run in parallel: a dialog and its Cancel button share an index.
  static const char *const kDialogs[] = {"JobAccountDlg", "IdPassWdDlg", "UserAuthenticationDlg"};
  static const char *const kCancels[] = {"JobAccountCancel_button", "IdPassWdCancel_button",
                                         "UserAuthenticationCancel_button"};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.exec_mode);
    Set(GetModID("ID_QXJOBEXECMODE"), c.exec_mode);
    ASSERT_EQ(Current(GetModID("ID_QXJOBEXECMODE")), c.exec_mode);
    std::vector<std::string> opened;
    bool done = false;
    guint dog = ArmWatchdog(20, c.exec_mode);
    // Set up before the click, because the click does not return while a dialog is open; this
    // callback is what closes it.
    WhenReady(
        [&] {
          if (done) return true;
          for (const char *d : kDialogs)
            if (gtk_widget_get_mapped(W(d))) return true;
          return false;
        },
        [&] {
          // Each mapped dialog is recorded, so a wrongly opened second one would lengthen the list
          // and fail the comparison. With `done` set there is nothing to cancel.
          for (size_t i = 0; !done && i < 3; ++i) {
            if (!gtk_widget_get_mapped(W(kDialogs[i]))) continue;
            opened.push_back(kDialogs[i]);
            gtk_button_clicked(GTK_BUTTON(W(kCancels[i])));
          }
        });
    gtk_button_clicked(GTK_BUTTON(W("Open_button")));
    // For "print" no dialog appears and the watcher is still waiting. The flag lets it finish
    // during the drain, while the local variables it refers to still exist.
    done = true;
    DrainMainLoop();
    DisarmWatchdog(dog);
    // For "secured" two conditions hold, yet the list must contain IdPassWdDlg alone.
    EXPECT_EQ(opened, c.opened != nullptr ? std::vector<std::string>{c.opened}
                                          : std::vector<std::string>{});
  }
}

// "Use the file name" is offered only when there is a file; which of the two
// buttons is on follows the data name kind (0 or 1; others change nothing).
TEST_F(WidgetKindsTest, DataNameRadioButtonsFollowTheFileAndTheNameKind) {
  // The rows depend on their order: a null kind starts the controller again with the row's file,
  // and the rows after it change the store of that same run. So "7" follows "1" and must leave the
  // file-name button on.
  const struct {
    const char *file;
    const char *kind;  // null: as initialisation leaves it
    bool use_file_sensitive, use_file_active;
  } cases[] = {
      {nullptr, nullptr, false, false},
      {nullptr, "1", false, false},
      {"/tmp/report.ps", nullptr, true, true},
      {"/tmp/report.ps", "0", true, false},
      {"/tmp/report.ps", "1", true, true},
      {"/tmp/report.ps", "7", true, true},  // the last valid state stays
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "no file") + " " + (c.kind ? c.kind : "-"));
    if (c.kind == nullptr) {
      // Initialised without loading, since the extra widgets in the builder are needed again just
      // below.
      ASSERT_EQ(Init(kColourQueue, c.file, 0), 1);
    } else {
      Set(kDataName, c.kind);
    }
    SigDisable();
    // Called directly because the description gives this button no signal; it updates both
    // sensitivity and state.
    RadiobuttonSpecialFunction(g_kelpan_data, "UseFileName_radiobutton");
    SigEnable();
    GtkToggleButton *use_file = GTK_TOGGLE_BUTTON(W("UseFileName_radiobutton"));
    EXPECT_EQ(gtk_widget_get_sensitive(W("UseFileName_radiobutton")) != FALSE,
              c.use_file_sensitive);
    EXPECT_EQ(gtk_toggle_button_get_active(use_file) != FALSE, c.use_file_active);
    // Both buttons are in one radio group, so one is on exactly when the other is off.
    EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W("EnterName_radiobutton"))) != FALSE,
              !c.use_file_active);
  }
}

// The job-accounting and user-authentication check buttons of the colour
// printer's Job page for the account record's switches, as the tests' user
// (user id 0) sees them: accounting and authentication exclude each other,
// and the black-and-white exemption and the dialog buttons go with them.
TEST_F(WidgetKindsTest, AccountCheckButtonsFollowTheAccountSwitches) {
  struct Row {
    int j, a, bw;
    // active / sensitive
    bool ja_on, ja_can, bw_on, bw_can, ja_button_can, ua_on, ua_can, ua_button_can;
    int bw_stored;
  };
  // In the first row neither switch is on, so both check buttons can be used, but the stored
  // exemption falls from 1 to 0. In the fourth, authentication greys out accounting. In the last
  // both are set: accounting stays on but locked, and authentication shows as off.
  const Row rows[] = {
      {0, 0, 1, false, true, false, false, false, false, true, false, 0},
      {1, 0, 1, true, true, true, true, true, false, false, false, 1},
      {1, 0, 0, true, true, false, true, true, false, false, false, 0},
      {0, 1, 0, false, false, false, false, false, true, true, true, 0},
      {1, 1, 0, true, false, false, true, true, false, false, false, 0},
  };
  // The expected rows hold for user id 0, so under another user the test stops here rather than
  // failing row by row.
  ASSERT_EQ(GetDataInt(1023, -1), 0) << "the tests run as root";
  JobAccount *account = g_kelpan_data->ppd_opt->job_account;
  ASSERT_NE(account, nullptr);
  for (const Row &r : rows) {
    SCOPED_TRACE("J=" + std::to_string(r.j) + " A=" + std::to_string(r.a) +
                 " BW=" + std::to_string(r.bw));
    // The switches are written straight into the record, so no handler or refresh runs before the
    // calls below.
    account->show_account = r.j;
    account->use_userauth = r.a;
    account->disable_bw = r.bw;
    // As a refresh runs them: in the description's order, signals held.
    SigDisable();
    for (const char *name : {"JobAccouting_checkbutton", "DisableJobAccountingBW_checkbutton",
                             "UserAuthentication_checkbutton"})
      CheckbuttonSpecialFunction(g_kelpan_data, name);
    SigEnable();
    auto on = [](const char *n) {
      return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(n))) != FALSE;
    };
    auto can = [](const char *n) { return gtk_widget_get_sensitive(W(n)) != FALSE; };
    EXPECT_EQ(on("JobAccouting_checkbutton"), r.ja_on);
    EXPECT_EQ(can("JobAccouting_checkbutton"), r.ja_can);
    EXPECT_EQ(on("DisableJobAccountingBW_checkbutton"), r.bw_on);
    EXPECT_EQ(can("DisableJobAccountingBW_checkbutton"), r.bw_can);
    EXPECT_EQ(can("JobAccount_button"), r.ja_button_can);
    EXPECT_EQ(on("UserAuthentication_checkbutton"), r.ua_on);
    EXPECT_EQ(can("UserAuthentication_checkbutton"), r.ua_can);
    EXPECT_EQ(can("UserAuthentication_button"), r.ua_button_can);
    // Reads the exemption back from the store, because the calls above may change it as well as
    // the widgets.
    EXPECT_EQ(GetDataInt(1025, -1), r.bw_stored) << "the exemption is dropped without accounting";
  }
}

}  // namespace
