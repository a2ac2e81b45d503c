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

constexpr int kTabShift = 1047;  // a device value kept as a double
constexpr int kDocName = 1008;   // secured document name, free text
constexpr int kGutter = 1007;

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
    </object></child>
  </object>
</interface>)";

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
  </function>
</configuration>)";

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
    ASSERT_NE(gtk_builder_add_from_string(g_kelpan_xml, kUi, -1, nullptr), 0u);
    description_ = ParseConfigureFile(dir_.Write("kinds.xml", kDescription).c_str());
    ASSERT_NE(description_, nullptr);
    dir_.Write("common_telv.res", kKeyTexts);
    InitKeyTextList(dir_.path().c_str(), nullptr);
  }
  void TearDown() override {
    FreeConfigfileData(description_);
    PanelTest::TearDown();
  }
  DescWidget *Described(const char *name) {
    for (DescWidget *w = description_->func_list->widget_list; w; w = w->next)
      if (std::strcmp(w->name, name) == 0) return w;
    return nullptr;
  }
  // Runs the kind's init and connect operations, as loading does.
  void Load(const char *name) {
    DescWidget *w = Described(name);
    for (const WidgetTable *row = g_widget_table; row->name; ++row) {
      if (std::strcmp(row->name, w->type) != 0) continue;
      if (row->connect) row->connect(g_kelpan_xml, g_kelpan_data, w);
      if (row->init) row->init(g_kelpan_xml, g_kelpan_data, w);
    }
  }
  static std::string LabelText(const char *name) { return gtk_label_get_text(GTK_LABEL(W(name))); }
  static std::string ViewText(const char *name) {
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
    old_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam();
    WidgetKindsTest::SetUp();
  }
  void TearDown() override {
    WidgetKindsTest::TearDown();
    std::setlocale(LC_ALL, old_.c_str());
  }
  std::string old_;
};

TEST_P(NumbersInLocales, SpinButtonDoublesRoundTripAndRangesAreOrdered) {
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
    gtk_spin_button_set_value(spin, x);
    EXPECT_NEAR(GetCurrOptDouble(kTabShift, -1), x, 1e-6);
    // The refresh puts the stored number back unchanged.
    SigDisable();
    SetSpinButtonValue(Described("Tab_spinbutton"));
    SigEnable();
    EXPECT_NEAR(gtk_spin_button_get_value(spin), x, 1e-6);
  }
}

TEST_P(NumbersInLocales, RangeLabelsUseOnlyFormatsThatFitTheirNumbers) {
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

INSTANTIATE_TEST_SUITE_P(Locales, NumbersInLocales, ::testing::Values("C.UTF-8", "de_DE.UTF-8"));

TEST_F(WidgetKindsTest, TextViewsCountTwoPerNonAsciiCharacterAndCommitOnFocusOut) {
  Load("Note_textview");
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(W("Note_textview")));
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
    gtk_text_buffer_set_text(buffer, "", 0);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, c.typed.c_str(), -1);
    EXPECT_EQ(ViewText("Note_textview"), c.kept);
  }
  GdkEvent *focus = gdk_event_new(GDK_FOCUS_CHANGE);
  focus->focus_change.in = FALSE;
  gboolean handled = FALSE;
  g_signal_emit_by_name(W("Note_textview"), "focus-out-event", focus, &handled);
  gdk_event_free(focus);
  EXPECT_EQ(Current(kDocName), "abcde");
}

TEST_F(WidgetKindsTest, ChangeListsRefreshWholeNumericTokensUpToTheNewline) {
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
    GList one = {const_cast<char *>("stale"), nullptr, nullptr};
    SetGListToCombo("Duplex_combo", &one, "stale");
    UpdateWidget(-1, c.list);
    SigEnable();
    GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(W("Duplex_combo")));
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr) == 2, c.refreshes_duplex);
    Set(ID_DUPLEX, "False");
  }
}

TEST_F(WidgetKindsTest, DisableSumsSaturateAndChoicesMatchWholeNames) {
  EXPECT_EQ(GetCurrDisable(-1, "A:A<0>,B<1>,C<2>"), 3);
  EXPECT_EQ(GetCurrDisable(-1, "A:A<2147483647>,B<2147483647>"), 2147483647);
  EXPECT_EQ(GetCurrDisable(-1, "A:A<junk>,B<4>"), 4);
  EXPECT_EQ(GetCurrDisable(-5, nullptr), -1);
  char *name = nullptr;
  EXPECT_EQ(GetValue(-1, "Tray10<3>", &name), 3);
  EXPECT_STREQ(name, "Tray10");
  g_free(name);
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
    for (const char *name : {"Gutter", "prop"}) Set(show, name);
    Set(kGutter, "7");
    Set(ID_MEDIATYPE, "HEAVY2");
    ASSERT_NE(Current(kGutter), gutter);
    for (const char *name : {"GUTTER", "Prop"}) Set(close, name);
    if (close == ok) {
      EXPECT_NE(Current(kGutter), gutter);
      EXPECT_EQ(Current(ID_MEDIATYPE), "HEAVY2");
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
  Set(show, "Secured");
  Set(kDocName, std::string(200, 'x').c_str());
  std::string changed = Current(kDocName);
  Set(cancel, "Secured");
  if (g_kelpan_data->ppd_opt->job_account == nullptr)
    EXPECT_EQ(Current(kDocName), changed);
  else
    EXPECT_EQ(Current(kDocName), doc);
}

}  // namespace
