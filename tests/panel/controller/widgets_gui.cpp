// Widget binding in real GTK against a private cupsd: every widget kind of
// the description writes its option when the user changes it, the widgets of
// the options that changed are refreshed (constrained choices leave the
// combos), Cancel and the window manager's close undo a dialog's changes,
// Restore returns to the printer's defaults, and entries check what is typed
// or pasted.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "panel/controller/keytext.h"
#include "panel/controller/widgets.h"
#include "tests/panel/controller/panel-fixture.h"

namespace {

using namespace telv::panel::test;

class WidgetsTest : public PanelTest {
 protected:
  static std::vector<std::string> ComboTexts(const char *name) {
    std::vector<std::string> texts;
    GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(W(name)));
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_get_iter_first(model, &it); ok;
         ok = gtk_tree_model_iter_next(model, &it)) {
      gchar *text = nullptr;
      gtk_tree_model_get(model, &it, 0, &text, -1);
      texts.push_back(text != nullptr ? text : "");
      g_free(text);
    }
    return texts;
  }
  static std::string ActiveText(const char *name) {
    gchar *t = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(W(name)));
    std::string s = t != nullptr ? t : "";
    g_free(t);
    return s;
  }
  static bool Lists(const char *combo, const std::string &text) {
    for (const std::string &t : ComboTexts(combo))
      if (t == text) return true;
    return false;
  }
  // What a combo shows for an option value.
  static std::string Shown(int id, const char *value) {
    const char *t = ValueDisplayText(id, value);
    return t != nullptr ? t : value;
  }
  // Selects the entry showing `text`, as a user's pick would.
  static void Pick(const char *combo, const std::string &text) {
    std::vector<std::string> texts = ComboTexts(combo);
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == text) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(W(combo)), static_cast<int>(i));
        return;
      }
    ADD_FAILURE() << combo << " does not list " << text;
  }
  static bool Sensitive(const char *name) { return gtk_widget_get_sensitive(W(name)) != FALSE; }

  // Opens `dialog` in its nested loop and runs `inside` once it is shown;
  // `inside` must close the dialog.
  static void InDialog(const char *dialog, std::function<void()> inside) {
    guint dog = ArmWatchdog(20, dialog);
    WhenShown(W(dialog), std::move(inside));
    ShowDialog(dialog, 1);
    DisarmWatchdog(dog);
  }
  static void Click(const char *button) { gtk_button_clicked(GTK_BUTTON(W(button))); }
  static void Type(const char *entry, const char *text) {
    GtkEditable *e = GTK_EDITABLE(W(entry));
    int pos = -1;
    gtk_editable_set_position(e, -1);
    pos = gtk_editable_get_position(e);
    gtk_editable_insert_text(e, text, -1, &pos);
    // A paste leaves the cursor after what it inserted.
    gtk_editable_set_position(e, pos);
  }
};

// A user's pick in a combo: the option it writes and what the refresh does
// to another combo (a choice that the constraints now forbid leaves it).
struct ComboCase {
  const char *combo;
  int id;
  const char *value;     // the option value picked (shown by its text)
  const char *affected;  // a combo whose choices the change constrains
  int affected_id;
  const char *forbidden;  // a value of `affected` that must leave the list
};

TEST_F(WidgetsTest, CombosWriteTheirOptionAndDropForbiddenChoices) {
  // Duplex is a switch on this printer ("True"/"False"); transparencies and
  // labels cannot be printed on both sides.
  const ComboCase cases[] = {
      {"MediaType_combo", ID_MEDIATYPE, "OHP", "Duplex_combo", ID_DUPLEX, "True"},
      {"MediaType_combo", ID_MEDIATYPE, "LABELS", "Duplex_combo", ID_DUPLEX, "True"},
      {"Duplex_combo", ID_DUPLEX, "True", "MediaType_combo", ID_MEDIATYPE, "OHP"},
      {"Duplex_combo", ID_DUPLEX, "True", "MediaType_combo", ID_MEDIATYPE, "LABELS"},
  };
  for (const ComboCase &c : cases) {
    SCOPED_TRACE(std::string(c.combo) + " " + c.value);
    ASSERT_EQ(Init(kColourQueue), 1);
    std::vector<std::string> before = ComboTexts(c.affected);
    InDialog("MainDlg", [&] {
      Pick(c.combo, Shown(c.id, c.value));
      EXPECT_EQ(Current(c.id), c.value);
      EXPECT_EQ(ActiveText(c.combo), Shown(c.id, c.value));
      {
        EXPECT_TRUE(std::find(before.begin(), before.end(), Shown(c.affected_id, c.forbidden)) !=
                    before.end());
        EXPECT_FALSE(Lists(c.affected, Shown(c.affected_id, c.forbidden)));
        // What is left stays selectable and shows the current value.
        EXPECT_TRUE(Sensitive(c.affected));
        EXPECT_EQ(ActiveText(c.affected), Shown(c.affected_id, Current(c.affected_id).c_str()));
      }
      Click("MainOK_button");
    });
    EXPECT_EQ(Current(c.id), c.value) << "OK keeps the change";
    CloseController();
  }
}

TEST_F(WidgetsTest, CancelAndWindowCloseRestoreTheOptionAndTheConstrainedCombos) {
  for (const char *how : {"MainCancel_button", "window manager"}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(Init(kColourQueue), 1);
    std::string media = Current(ID_MEDIATYPE), duplex = Current(ID_DUPLEX);
    std::vector<std::string> duplexes = ComboTexts("Duplex_combo");
    std::vector<std::string> medias = ComboTexts("MediaType_combo");
    ASSERT_EQ(duplexes.size(), 2u);
    InDialog("MainDlg", [&] {
      // Two sides first, then a paper that forbids them: the duplex switch
      // is moved off and loses its "on" choice.
      Pick("Duplex_combo", Shown(ID_DUPLEX, "True"));
      EXPECT_FALSE(Lists("MediaType_combo", Shown(ID_MEDIATYPE, "OHP")));
      Pick("Duplex_combo", Shown(ID_DUPLEX, "False"));
      Pick("MediaType_combo", Shown(ID_MEDIATYPE, "OHP"));
      EXPECT_EQ(ComboTexts("Duplex_combo"), std::vector<std::string>{Shown(ID_DUPLEX, "False")});
      if (std::strcmp(how, "window manager") == 0)
        gtk_window_close(GTK_WINDOW(W("MainDlg")));
      else
        Click(how);
    });
    EXPECT_EQ(Current(ID_MEDIATYPE), media);
    EXPECT_EQ(Current(ID_DUPLEX), duplex);
    EXPECT_EQ(ComboTexts("Duplex_combo"), duplexes);
    EXPECT_EQ(ComboTexts("MediaType_combo"), medias);
    EXPECT_EQ(ActiveText("MediaType_combo"), Shown(ID_MEDIATYPE, media.c_str()));
    EXPECT_EQ(ActiveText("Duplex_combo"), Shown(ID_DUPLEX, duplex.c_str()));
    // The window survives for the next time.
    ASSERT_TRUE(GTK_IS_WINDOW(W("MainDlg")));
    EXPECT_FALSE(gtk_widget_get_visible(W("MainDlg")));
    CloseController();
  }
}

TEST_F(WidgetsTest, RestoreReturnsEveryChangedOptionToItsDefault) {
  ASSERT_EQ(Init(kColourQueue), 1);
  const int ids[] = {ID_MEDIATYPE,
                     ID_DUPLEX,
                     ID_BOOKLET,
                     ID_COLLATE,
                     ID_PAGESIZE,
                     GetModID("ID_QXTONERSAVING"),
                     GetModID("ID_OUTPUTBIN")};
  std::vector<std::string> defaults;
  for (int id : ids) defaults.push_back(Current(id));
  InDialog("MainDlg", [&] {
    Pick("PaperSize_combo", Shown(ID_PAGESIZE, "A5"));
    Pick("Duplex_combo", Shown(ID_DUPLEX, "True"));
    Pick("MediaType_combo", Shown(ID_MEDIATYPE, "HEAVY1"));
    Pick("OutputBin_combo", Shown(GetModID("ID_OUTPUTBIN"), "SubTray"));
    gtk_toggle_button_set_active(
        GTK_TOGGLE_BUTTON(W("Collate_checkbutton")),
        !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W("Collate_checkbutton"))));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W("TonerSaving_checkbutton")), TRUE);
    for (size_t i = 0; i < std::size(ids); ++i) {
      if (ids[i] != ID_BOOKLET) {
        EXPECT_NE(Current(ids[i]), defaults[i]) << GetModStringID(ids[i]);
      }
    }
    Click("MainRestore_button");
    for (size_t i = 0; i < std::size(ids); ++i)
      EXPECT_EQ(Current(ids[i]), defaults[i]) << GetModStringID(ids[i]);
    EXPECT_EQ(ActiveText("PaperSize_combo"), Shown(ID_PAGESIZE, defaults[4].c_str()));
    EXPECT_EQ(ActiveText("Duplex_combo"), Shown(ID_DUPLEX, defaults[1].c_str()));
    EXPECT_TRUE(Lists("MediaType_combo", Shown(ID_MEDIATYPE, "OHP")));
    Click("MainOK_button");
  });
}

TEST_F(WidgetsTest, BindingEdgeIsGreyedOutWhileDuplexIsOff) {
  for (const char *queue : {kMonoQueue, kColourQueue}) {
    SCOPED_TRACE(queue);
    ASSERT_EQ(Init(queue), 1);
    // Also right after loading, whatever order the widgets are filled in.
    EXPECT_EQ(Sensitive("BindEdge_combo"), Current(ID_DUPLEX) == "True");
    InDialog("MainDlg", [&] {
      for (const char *duplex : {"True", "False", "True"}) {
        SCOPED_TRACE(duplex);
        Pick("Duplex_combo", Shown(ID_DUPLEX, duplex));
        EXPECT_EQ(Sensitive("BindEdge_combo"), std::strcmp(duplex, "True") == 0);
      }
      Click("MainCancel_button");
    });
    EXPECT_EQ(Sensitive("BindEdge_combo"), Current(ID_DUPLEX) == "True");
    CloseController();
  }
}

// A combo and its "off" value: the pick, then the change elsewhere that turns
// it off again. The store leaves the staple location's "None" out of the
// entries (the collate setting switches stapling); the combo must still show
// it as the current choice.
struct OffChoiceCase {
  const char *combo;
  int id;
  const char *picked, *off;
  bool off_listed_after_pick;
  std::function<void()> switch_off;
};

TEST_F(WidgetsTest, CombosShowTheCurrentChoiceAlsoWhenTheStoreLeavesItOut) {
  const OffChoiceCase cases[] = {
      {"StapleLocation_combo", GetModID("ID_STAPLELOCATION"), "TopLeft", "None", false,
       // Collating without staples takes the staples away.
       [] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W("Collate_checkbutton")), FALSE); }},
      {"Booklet_combo", ID_BOOKLET, "True", "False", true,
       // Two-sided printing ends the booklet.
       [] { Pick("Duplex_combo", Shown(ID_DUPLEX, "True")); }},
  };
  for (const OffChoiceCase &c : cases) {
    SCOPED_TRACE(c.combo);
    ASSERT_EQ(Init(kColourQueue), 1);
    ASSERT_EQ(Current(c.id), c.off);
    EXPECT_EQ(ActiveText(c.combo), Shown(c.id, c.off)) << "right after loading";
    InDialog("MainDlg", [&] {
      EXPECT_EQ(ActiveText(c.combo), Shown(c.id, c.off));
      Pick(c.combo, Shown(c.id, c.picked));
      EXPECT_EQ(Current(c.id), c.picked);
      EXPECT_EQ(ActiveText(c.combo), Shown(c.id, c.picked));
      EXPECT_EQ(Lists(c.combo, Shown(c.id, c.off)), c.off_listed_after_pick);
      c.switch_off();
      EXPECT_EQ(Current(c.id), c.off);
      EXPECT_EQ(ActiveText(c.combo), Shown(c.id, c.off));
      Click("MainCancel_button");
    });
    EXPECT_EQ(ActiveText(c.combo), Shown(c.id, c.off)) << "after Cancel";
    CloseController();
  }
}

// Toggles: the button, the state it is given, the option and the value.
struct ToggleCase {
  const char *button;
  bool active;
  int id;
  const char *value;
};

TEST_F(WidgetsTest, CheckAndRadioButtonsWriteTheirOnAndOffValues) {
  ASSERT_EQ(Init(kColourQueue), 1);
  const ToggleCase cases[] = {
      {"Collate_checkbutton", true, ID_COLLATE, "True"},
      {"Collate_checkbutton", false, ID_COLLATE, "False"},
      {"TonerSaving_checkbutton", true, GetModID("ID_QXTONERSAVING"), "True"},
      {"TonerSaving_checkbutton", false, GetModID("ID_QXTONERSAVING"), "False"},
      {"Landscape_radiobutton", true, GetModID("ID_ORIENTATION_REQUESTED"), "4"},
      {"ReverseLandscape_radiobutton", true, GetModID("ID_ORIENTATION_REQUESTED"), "5"},
      {"ReversePortrait_radiobutton", true, GetModID("ID_ORIENTATION_REQUESTED"), "6"},
      {"Portrait_radiobutton", true, GetModID("ID_ORIENTATION_REQUESTED"), "3"},
  };
  InDialog("MainDlg", [&] {
    for (const ToggleCase &c : cases) {
      SCOPED_TRACE(std::string(c.button) + (c.active ? " on" : " off"));
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(c.button)), c.active);
      EXPECT_EQ(Current(c.id), c.value);
    }
    Click("MainOK_button");
  });
  // Refreshing from the store sets the buttons as the options say.
  Set(ID_COLLATE, "True");
  SigDisable();
  UpdatePropPPDWidgets(ID_COLLATE);
  UpdatePropGeneralWidgets(1);
  SigEnable();
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W("Collate_checkbutton"))));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W("Portrait_radiobutton"))));
}

// Typing or pasting into an entry: what it keeps.
struct EntryCase {
  const char *entry;
  const char *typed;
  const char *kept;
};

TEST_F(WidgetsTest, EntriesKeepWhatFitsOnCharacterBoundariesAndDigitsOnly) {
  ASSERT_EQ(Init(kColourQueue), 1);
  const std::string a29(29, 'a'), a30(30, 'a'), a31(31, 'a');
  const std::string e2 = "\xC3\xA9", e3 = "\xE2\x82\xAC";  // é, €
  const std::vector<std::pair<EntryCase, std::string>> cases = {
      // PassWd_entry: numeric, 8 bytes.
      {{"PassWd_entry", "1a2", "12"}, ""},
      {{"PassWd_entry", "12a", "12"}, ""},
      {{"PassWd_entry", "123456789012", "12345678"}, ""},
      {{"PassWd_entry", " 4-5x6 ", "456"}, ""},
      // ID_entry: 32 bytes; a character that would pass the limit is left out.
      {{"ID_entry", nullptr, nullptr}, a31 + e2},
      {{"ID_entry", nullptr, nullptr}, a30 + e2},
      {{"ID_entry", nullptr, nullptr}, a30 + e3},
      {{"ID_entry", nullptr, nullptr}, a29 + e3},
  };
  const std::vector<std::string> kept_wide = {a31, a30 + e2, a30, a29 + e3};
  size_t wide = 0;
  for (const auto &[c, text] : cases) {
    std::string typed = c.typed != nullptr ? c.typed : text;
    std::string kept = c.kept != nullptr ? c.kept : kept_wide[wide++];
    SCOPED_TRACE(std::string(c.entry) + " <- " + typed);
    SetTextEntry(c.entry, "");
    Type(c.entry, typed.c_str());
    EXPECT_EQ(std::string(GetTextEntry(c.entry)), kept);
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(W(c.entry))),
              static_cast<int>(g_utf8_strlen(kept.c_str(), -1)));
  }
}

TEST_F(WidgetsTest, IdentityDialogOkCommitsTypedTextsWithoutFocusChange) {
  ASSERT_EQ(Init(kColourQueue), 1);
  Set(GetModID("ID_QXJOBEXECMODE"), "secured");
  ASSERT_EQ(Current(GetModID("ID_QXJOBEXECMODE")), "secured");
  guint dog = ArmWatchdog(20, "IdPassWdDlg");
  WhenShown(W("IdPassWdDlg"), [&] {
    EXPECT_TRUE(Sensitive("ID_entry"));
    SetTextEntry("ID_entry", "");
    SetTextEntry("PassWd_entry", "");
    Type("ID_entry", "m\xC3\xBCller");
    Type("PassWd_entry", "4711");
    Click("IdPassWdOK_button");
  });
  EXPECT_EQ(ExecJobMode(), 1);
  DisarmWatchdog(dog);
  EXPECT_EQ(Current(GetModID("ID_SECURED_USRNAME")), "m\xC3\xBCller");
  EXPECT_EQ(Current(GetModID("ID_SECURED_PASSWD")), "4711");
}

}  // namespace

namespace {

using namespace telv::panel::test;

class KeyTextMappingTest : public PanelTest {
 protected:
  static std::string Text(int id, const char *value) {
    const char *t = NameToText(id, value);
    return t != nullptr ? t : "(none)";
  }
  static std::string Value(int id, const char *text) {
    const char *v = TextToName(id, text);
    return v != nullptr ? v : "(none)";
  }
};

// The finishing options name their values by the page as it lies: a booklet
// opened to the left on a portrait page opens to the top in landscape.
TEST_F(KeyTextMappingTest, FinishingTextsFollowTheOrientationBothWays) {
  ASSERT_EQ(Init(kColourQueue), 1);
  const int orientation = GetModID("ID_ORIENTATION_REQUESTED");
  const struct {
    const char *orientation;
    int id;
    const char *value, *text;
  } cases[] = {
      {"3", ID_BOOKLET, "Left", "Open to the left"},
      {"4", ID_BOOKLET, "Left", "Open to the top"},
      {"5", ID_BOOKLET, "Left", "Open to the bottom"},
      {"6", ID_BOOKLET, "Left", "Open to the right"},
      {"6", ID_BOOKLET, "None", "Off"},
      {"4", GetModID("ID_BOOKLET_DLG"), "Right", "Open to the bottom"},
      {"3", ID_BINDEDGE, "Top", "Top"},
      {"4", ID_BINDEDGE, "Top", "Right"},
      {"5", ID_BINDEDGE, "Top", "Left"},
      {"6", ID_BINDEDGE, "Top", "Bottom"},
      {"4", GetModID("ID_STAPLELOCATION"), "BottomRight", "Bottom right"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.id) + " " + c.value);
    Set(orientation, c.orientation);
    ASSERT_EQ(GetDataInt(orientation, 0), std::atoi(c.orientation));
    EXPECT_EQ(Text(c.id, c.value), c.text);
    // Values compare without case; texts map back to the table's value.
    gchar *upper = g_ascii_strup(c.value, -1);
    EXPECT_EQ(Text(c.id, upper), c.text);
    g_free(upper);
    EXPECT_EQ(Value(c.id, c.text), c.value);
  }
  EXPECT_EQ(Text(-1, "Left"), "(none)");
  EXPECT_EQ(Value(ID_BINDEDGE, "Sideways"), "(none)");
}

// Number-up values, the duplex and booklet switches and PPD choices, in
// English and German, and how the combos show them.
TEST_F(KeyTextMappingTest, ValuesShowTranslatedTextsAndComeBackFromThem) {
  struct Row {
    int id;
    const char *value, *english, *german;
  };
  const Row rows[] = {
      {ID_NUMBER_UP, "1 Page per Sheet", "1 page per sheet", "1 Seite pro Blatt"},
      {ID_NUMBER_UP, "4 Page per Sheet", "4 pages per sheet", "4 Seiten pro Blatt"},
      {ID_DUPLEX, "True", "On", "Ein"},
      {ID_DUPLEX, "False", "Off", "Aus"},
      {ID_BOOKLET, "True", "On", "Ein"},
      {ID_MEDIATYPE, "OHP", "Transparency", nullptr},
  };
  const std::string old = std::setlocale(LC_ALL, nullptr);
  for (const char *locale : {"C.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
    const bool german = std::strcmp(locale, "de_DE.UTF-8") == 0;
    ASSERT_EQ(Init(kColourQueue), 1);
    for (const Row &r : rows) {
      SCOPED_TRACE(r.value);
      const char *expected = german && r.german != nullptr ? r.german : r.english;
      if (german && r.german == nullptr) continue;
      EXPECT_EQ(Text(r.id, r.value), expected);
      EXPECT_EQ(Value(r.id, expected), r.value);
    }
    // The combos list the texts, and a pick stores the value, not the text.
    GtkComboBoxText *nup = GTK_COMBO_BOX_TEXT(W("Nup_combo"));
    gchar *shown = gtk_combo_box_text_get_active_text(nup);
    EXPECT_STREQ(shown, german ? "1 Seite pro Blatt" : "1 page per sheet");
    g_free(shown);
    gtk_combo_box_set_active(GTK_COMBO_BOX(W("Duplex_combo")), -1);
    for (const char *value : {"True", "False"}) {
      GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(W("Duplex_combo")));
      GtkTreeIter it;
      int index = 0, found = -1;
      for (bool ok = gtk_tree_model_get_iter_first(model, &it); ok;
           ok = gtk_tree_model_iter_next(model, &it), ++index) {
        gchar *t = nullptr;
        gtk_tree_model_get(model, &it, 0, &t, -1);
        if (Text(ID_DUPLEX, value) == t) found = index;
        g_free(t);
      }
      ASSERT_GE(found, 0) << "the duplex combo does not list " << Text(ID_DUPLEX, value);
      gtk_combo_box_set_active(GTK_COMBO_BOX(W("Duplex_combo")), found);
      EXPECT_EQ(Current(ID_DUPLEX), value);
    }
    CloseController();
  }
  std::setlocale(LC_ALL, old.c_str());
}

// A PPD option's text needs a loaded function that shows the option; the
// mono printer has no finisher page, so its punch has no text.
TEST_F(KeyTextMappingTest, OptionsNoLoadedFunctionShowsHaveNoText) {
  ASSERT_EQ(Init(kColourQueue), 1);
  EXPECT_EQ(Text(ID_COLLATE, "True"), "Collate");
  const int punch = GetModID("ID_QXPUNCH");
  EXPECT_NE(Text(punch, "False"), "(none)");
  ASSERT_EQ(Init(kMonoQueue), 1);
  EXPECT_EQ(Text(punch, "False"), "(none)");
}

}  // namespace
