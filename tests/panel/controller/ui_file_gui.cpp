// The shipped data files belong together: every widget that the description
// binds exists in the UI file with the kind the description gives it, the
// names that the controller looks up are there, the pages are named grids,
// mnemonics lead somewhere, and the German catalogue reaches the widgets.
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <map>
#include <set>
#include <string>

#include "panel/controller/controller.h"
#include "panel/controller/description.h"
#include "panel/controller/xml-binding.h"
#include "tests/panel/controller/gtk-harness.h"

namespace {

// Compares two independent readings of the shipped data: the description parsed into linked lists,
// and the widget tree that GtkBuilder makes from the UI file. The fixture builds both afresh for
// each test and looks widgets up by name, so a renamed widget shows up as a null lookup. The tests
// then walk the description's functions, rules and dialogs, a fixed table of names, the notebook
// pages and label mnemonics. The last one builds a second tree under a German locale and compares
// it with the fixture's untranslated one.
const std::string kData = TELV_PANEL_DATA_DIR_FOR_TESTS;

class UiFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // libxml is bound before the parse and released in TearDown after the description is freed. A
    // failed ASSERT here ends SetUp and skips the test body, but gtest still runs TearDown.
    ASSERT_EQ(BindLibxml(nullptr), 0);
    desc_ = ParseConfigureFile((kData + "/func_config_telv.xml").c_str());
    ASSERT_NE(desc_, nullptr);
    builder_ = gtk_builder_new();
    GError *error = nullptr;
    ASSERT_NE(gtk_builder_add_from_file(builder_, (kData + "/kelpan_telv.ui").c_str(), &error), 0u)
        << (error ? error->message : "");
  }
  void TearDown() override {
    // SetUp may have stopped before the builder existed.
    if (builder_ != nullptr) {
      // GTK keeps its own reference to a toplevel window, so dropping the builder would leave the
      // windows alive; they are destroyed explicitly. The builder's references keep the other
      // listed objects valid during the loop, and the list itself owns none of them.
      GSList *objects = gtk_builder_get_objects(builder_);
      for (GSList *o = objects; o != nullptr; o = o->next)
        if (GTK_IS_WINDOW(o->data)) gtk_widget_destroy(GTK_WIDGET(o->data));
      g_slist_free(objects);
      g_object_unref(builder_);
    }
    FreeConfigfileData(desc_);
    UnbindLibxml();
  }

  // Returns a borrowed pointer that lives as long as the builder holds it, or null for an unknown
  // name.
  GObject *Object(const std::string &name) {
    return gtk_builder_get_object(builder_, name.c_str());
  }

  DescFile *desc_ = nullptr;
  GtkBuilder *builder_ = nullptr;
};

// The later check accepts derived types, so a kind sets a minimum: "dialog" is met by any
// GtkWindow, and "button" also by a check button. A null or unknown kind gives G_TYPE_INVALID,
// which the caller reports as an error.
GType KindType(const char *kind) {
  static const std::map<std::string, GType> kTypes = {{"button", GTK_TYPE_BUTTON},
                                                      {"checkbutton", GTK_TYPE_CHECK_BUTTON},
                                                      {"combo", GTK_TYPE_COMBO_BOX_TEXT},
                                                      {"dialog", GTK_TYPE_WINDOW},
                                                      {"entry", GTK_TYPE_ENTRY},
                                                      {"label", GTK_TYPE_LABEL},
                                                      {"radiobutton", GTK_TYPE_RADIO_BUTTON},
                                                      {"spinbutton", GTK_TYPE_SPIN_BUTTON},
                                                      {"textview", GTK_TYPE_TEXT_VIEW}};
  auto it = kTypes.find(kind != nullptr ? kind : "");
  return it == kTypes.end() ? G_TYPE_INVALID : it->second;
}

// An ASSERT in this helper returns from the helper alone: a missing widget ends the check of its
// list, while the calling test goes on with the next list.
void CheckWidgets(const DescWidget *list, UiFileTest *, GtkBuilder *b, const std::string &where) {
  for (const DescWidget *w = list; w != nullptr; w = w->next) {
    GObject *o = gtk_builder_get_object(b, w->name);
    ASSERT_NE(o, nullptr) << where << ": widget " << w->name;
    // The kind is optional in the description; without one, existence is all that is checked.
    if (w->type != nullptr) {
      GType t = KindType(w->type);
      ASSERT_NE(t, G_TYPE_INVALID) << where << ": unknown kind " << w->type;
      EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(o, t))
          << where << ": " << w->name << " is no " << w->type;
    }
    // A signal passes with an option of its own, a target widget, or a condition list whose first
    // entry names an option. Later conditions are not examined here.
    for (const DescSignal *s = w->signal_list; s != nullptr; s = s->next) {
      if (s->widget != nullptr) {
        EXPECT_NE(gtk_builder_get_object(b, s->widget), nullptr) << s->widget;
      }
      // Every bound widget names the option it edits.
      EXPECT_TRUE(s->id != nullptr || s->widget != nullptr ||
                  (s->condition_list != nullptr && s->condition_list->id != nullptr))
          << where << ": " << w->name << " edits no option";
    }
  }
}

TEST_F(UiFileTest, EveryDescribedWidgetExistsWithItsKind) {
  // The array holds the heads of the two function lists so that both get the same walk; an empty
  // list has a null head and is skipped by the inner loop.
  for (const DescFunction *lists[] = {desc_->func_list, desc_->common_list};
       const DescFunction *first : lists) {
    for (const DescFunction *f = first; f != nullptr; f = f->next) {
      std::string where = std::string("function ") + (f->name ? f->name : "?");
      for (const DescShowWidget *s = f->show_widget_list; s != nullptr; s = s->next)
        EXPECT_NE(Object(s->name), nullptr) << where << ": show-widget " << s->name;
      CheckWidgets(f->widget_list, this, builder_, where);
      for (const DescConflict *c = f->conflict_list; c != nullptr; c = c->next) {
        // A rule tests a toggle button by name or an option by "id".
        if (c->widget != nullptr)
          EXPECT_NE(Object(c->widget), nullptr) << where << ": rule on " << c->widget;
        else
          EXPECT_GE(GetModID(c->id), 0)
              << where << ": rule on option " << (c->id ? c->id : "(none)");
        // Widgets listed under a rule must satisfy the same checks as the function's own; the
        // suffix tells the two apart in a failure message.
        CheckWidgets(c->widget_list, this, builder_, where + " rule");
      }
    }
  }
  int dialogs = 0, notebooks = 0;
  for (const DescSpecial *s = desc_->special_list; s != nullptr; s = s->next) {
    GObject *o = Object(s->name);
    ASSERT_NE(o, nullptr) << s->name;
    if (s->kind == DESC_SPECIAL_DIALOG) {
      ++dialogs;
      EXPECT_TRUE(GTK_IS_DIALOG(o)) << s->name;
      int ok = 0, cancel = 0;
      for (const DescButton *b = s->button_list; b != nullptr; b = b->next) {
        GObject *button = Object(b->name);
        ASSERT_NE(button, nullptr) << s->name << ": button " << b->name;
        // The button belongs to this dialog, not to another one.
        EXPECT_EQ(gtk_widget_get_toplevel(GTK_WIDGET(button)), GTK_WIDGET(o)) << b->name;
        // Each comparison adds 0 or 1, so a button of another kind changes neither sum. Two OK
        // buttons would give 2 and fail just as a missing one does.
        ok += b->kind == DESC_BUTTON_OK;
        cancel += b->kind == DESC_BUTTON_CANCEL;
      }
      EXPECT_EQ(ok, 1) << s->name;
      EXPECT_EQ(cancel, 1) << s->name;
    } else {
      ++notebooks;
      EXPECT_TRUE(GTK_IS_NOTEBOOK(o)) << s->name;
    }
  }
  // Fixed totals keep the loop from passing on an empty or shortened list. They must be changed
  // together with the description when a dialog or notebook is added.
  EXPECT_EQ(dialogs, 4);
  EXPECT_EQ(notebooks, 1);
}

TEST_F(UiFileTest, NamesTheControllerLooksUpArePresent) {
  struct Name {
    const char *name;
    GType type;
  };
  // A name or type changed in the UI file must be changed here as well. Derived types pass, so the
  // table states the least that a lookup may rely on.
  const Name names[] = {
      {"IdPassWdDlg", GTK_TYPE_DIALOG},
      {"JobAccountDlg", GTK_TYPE_DIALOG},
      {"UserAuthenticationDlg", GTK_TYPE_DIALOG},
      {"PassWd_entry", GTK_TYPE_ENTRY},
      {"ID_entry", GTK_TYPE_ENTRY},
      {"DocName_entry", GTK_TYPE_ENTRY},
      {"DocName_label", GTK_TYPE_LABEL},
      {"DocName_Text_label", GTK_TYPE_LABEL},
      {"UsrName_ID_label", GTK_TYPE_LABEL},
      {"Name_ID_Text_label", GTK_TYPE_LABEL},
      {"JobAccountID_entry", GTK_TYPE_ENTRY},
      {"JobAccountPassWD_entry", GTK_TYPE_ENTRY},
      {"JobAccountPassWD_label", GTK_TYPE_LABEL},
      {"UserAuthenticationUserName_entry", GTK_TYPE_ENTRY},
      {"UserAuthenticationPassWD_entry", GTK_TYPE_ENTRY},
      {"Portrait_radiobutton", GTK_TYPE_RADIO_BUTTON},
      {"Landscape_radiobutton", GTK_TYPE_RADIO_BUTTON},
      {"ReversePortrait_radiobutton", GTK_TYPE_RADIO_BUTTON},
      {"ReverseLandscape_radiobutton", GTK_TYPE_RADIO_BUTTON},
      {"PaperSize_combo", GTK_TYPE_COMBO_BOX_TEXT},
      {"Nup_combo", GTK_TYPE_COMBO_BOX_TEXT},
      {"BannerStart_combo", GTK_TYPE_COMBO_BOX_TEXT},
      {"BannerEnd_combo", GTK_TYPE_COMBO_BOX_TEXT},
      {"JobAccouting_checkbutton", GTK_TYPE_CHECK_BUTTON},
      {"DisableJobAccountingBW_checkbutton", GTK_TYPE_CHECK_BUTTON},
      {"JobAccount_button", GTK_TYPE_BUTTON},
      {"UserAuthentication_checkbutton", GTK_TYPE_CHECK_BUTTON},
      {"UserAuthentication_button", GTK_TYPE_BUTTON},
  };
  for (const Name &n : names) {
    GObject *o = Object(n.name);
    ASSERT_NE(o, nullptr) << n.name;
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(o, n.type)) << n.name;
    // Widget names equal builder names, so name-based lookups agree.
    EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(o)), n.name);
  }
  // Passwords are never shown in clear.
  for (const char *pw :
       {"PassWd_entry", "JobAccountPassWD_entry", "UserAuthenticationPassWD_entry"})
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(Object(pw)))) << pw;
}

TEST_F(UiFileTest, PagesAreNamedGridsAndMnemonicsLeadToWidgets) {
  GtkNotebook *nb = GTK_NOTEBOOK(Object("MainNotebook"));
  ASSERT_GE(gtk_notebook_get_n_pages(nb), 5);
  for (int i = 0; i < gtk_notebook_get_n_pages(nb); ++i) {
    GtkWidget *page = gtk_notebook_get_nth_page(nb, i);
    EXPECT_TRUE(GTK_IS_GRID(page)) << i;
    // The screenshot program cuts the page name after its first underscore to name its pictures:
    // "grid_PageSetup" becomes "PageSetup".
    EXPECT_TRUE(g_str_has_prefix(gtk_widget_get_name(page), "grid_")) << gtk_widget_get_name(page);
  }
  GSList *objects = gtk_builder_get_objects(builder_);
  for (GSList *o = objects; o != nullptr; o = o->next) {
    // The builder lists just the objects declared in the UI file, so the label that a GtkButton
    // creates for its own text is not met here.
    if (!GTK_IS_LABEL(o->data) || !gtk_label_get_use_underline(GTK_LABEL(o->data))) continue;
    GtkWidget *target = gtk_label_get_mnemonic_widget(GTK_LABEL(o->data));
    EXPECT_NE(target, nullptr) << gtk_widget_get_name(GTK_WIDGET(o->data));
    if (target != nullptr) {
      EXPECT_FALSE(GTK_IS_LABEL(target)) << gtk_widget_get_name(target);
    }
  }
  g_slist_free(objects);
  // Every dialog has a default button that Return activates.
  for (const char *dlg : {"MainDlg", "IdPassWdDlg", "JobAccountDlg", "UserAuthenticationDlg"}) {
    GtkWidget *w = GTK_WIDGET(Object(dlg));
    // Realizing creates the window's GDK resources without putting the dialog on the screen.
    gtk_widget_realize(w);
    GtkWidget *def = gtk_window_get_default_widget(GTK_WINDOW(w));
    EXPECT_NE(def, nullptr) << dlg;
  }
}

TEST_F(UiFileTest, GermanCatalogueReachesTheWidgets) {
  bindtextdomain("libuictltelvr.1.0", TELV_PANEL_LOCALE_DIR_FOR_TESTS);
  // GTK expects UTF-8 text, whatever character set the locale uses.
  bind_textdomain_codeset("libuictltelvr.1.0", "UTF-8");
  // The test is the host here: it chooses the locale before building widgets.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // GtkBuilder translates while it parses, so the locale in force during this load decides the
  // language of the tree.
  GtkBuilder *german = gtk_builder_new();
  ASSERT_NE(gtk_builder_add_from_file(german, (kData + "/kelpan_telv.ui").c_str(), nullptr), 0u);
  // The widgets already hold their German texts, so the locale can go back before the comparisons.
  std::setlocale(LC_ALL, "C");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(gtk_builder_get_object(german, "MainDlg"))),
               "Druckeinstellungen");
  // The label comes back raw, with the underscore that marks the mnemonic.
  EXPECT_STREQ(
      gtk_button_get_label(GTK_BUTTON(gtk_builder_get_object(german, "MainCancel_button"))),
      "_Abbrechen");
  // The fixture's tree was built before the locale changed and must have kept its English title.
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Object("MainDlg"))), "Print settings");
  // TearDown knows only the fixture's builder, so this tree's windows are destroyed here in the
  // same way.
  GSList *objects = gtk_builder_get_objects(german);
  for (GSList *o = objects; o != nullptr; o = o->next)
    if (GTK_IS_WINDOW(o->data)) gtk_widget_destroy(GTK_WIDGET(o->data));
  g_slist_free(objects);
  g_object_unref(german);
}

}  // namespace
