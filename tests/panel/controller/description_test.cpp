// The description reader on small documents: record trees, inherited option
// IDs, button order and kinds, refused documents, and safe parsing.
#include "panel/controller/description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/controller/xml-binding.h"
#include "tests/panel/controller/temp-dir.h"

namespace {

using telv::panel::test::TempDir;

// Feeds small XML documents to ParseConfigureFile and walks the linked records it returns,
// comparing names, kinds, order and inherited ids. The fixture binds libxml before each test;
// afterwards it frees the record tree first and unbinds second. Parse keeps the latest tree in
// data_, so the fixture owns it and test bodies free nothing themselves. The last two tests stay
// outside the fixture because they control the binding themselves.
class DescriptionTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, which then passes
  // the initial null data_ to FreeConfigfileData.
  void SetUp() override { ASSERT_EQ(BindLibxml(nullptr), 0); }
  void TearDown() override {
    FreeConfigfileData(data_);
    UnbindLibxml();
  }

  // Each call frees the tree of the previous one, so record pointers taken earlier must not be
  // used after a second Parse. The result may be null and is stored as such.
  DescFile *Parse(const std::string &xml) {
    FreeConfigfileData(data_);
    data_ = ParseConfigureFile(dir_.Write("desc.xml", xml).c_str());
    return data_;
  }

  TempDir dir_;
  DescFile *data_ = nullptr;
};

// Returning the whole list as a vector lets one comparison check order and length together. A null
// name becomes "(null)" because a std::string cannot be built from a null pointer.
std::vector<std::string> Names(const DescFunction *f) {
  std::vector<std::string> out;
  for (; f != nullptr; f = f->next) out.push_back(f->name ? f->name : "(null)");
  return out;
}

TEST_F(DescriptionTest, BuildsFunctionsSpecialsAndCommonInDocumentOrder) {
  DescFile *d = Parse(R"(<?xml version="1.0"?>
<configuration>
  <function name="Empty" extra="ignored"/>
  <function name="Duplex">
    <ID name="ID_DUPLEX" value="None" type="no"/>
    <key name="ID_BINDEDGE"/>
    <key name="ID_BOOKLET" value="Left" type="or"/>
    <show-widget name="Duplex_label"/>
    <show-widget name="Duplex_combo"/>
    <widget name="Duplex_combo" type="combo" func="x">
      <property name="text" res="Duplex_text" def="1"/>
      <signal name="changed"/>
    </widget>
    <ui-conflict widget="Duplex_combo" id="ID_BOOKLET" value="Left" type="no">
      <widget name="Booklet_combo"><property name="sensitive" value="False"/></widget>
    </ui-conflict>
    <unknown name="skipped"/>
  </function>
  <special>
    <special-widget name="Nb"/>
    <special-widget name="Dlg" parent="Host" type="dialog"/>
  </special>
  <common><function name="Orientation"><ID name="ID_ORIENTATION_REQUESTED"/></function></common>
</configuration>)");
  ASSERT_NE(d, nullptr);
  // "Empty" has a name but no child elements and gets no record, so Duplex is the head of the
  // list, which the checks below rely on.
  EXPECT_EQ(Names(d->func_list), std::vector<std::string>{"Duplex"});
  EXPECT_EQ(Names(d->common_list), std::vector<std::string>{"Orientation"});

  const DescFunction *f = d->func_list;
  ASSERT_NE(f->id, nullptr);
  EXPECT_STREQ(f->id->name, "ID_DUPLEX");
  EXPECT_STREQ(f->id->value, "None");
  EXPECT_STREQ(f->id->type, "no");
  ASSERT_NE(f->key_list, nullptr);
  EXPECT_STREQ(f->key_list->name, "ID_BINDEDGE");
  // An attribute that is absent from the XML is a null pointer in the record, not an empty string.
  EXPECT_EQ(f->key_list->value, nullptr);
  ASSERT_NE(f->key_list->next, nullptr);
  EXPECT_STREQ(f->key_list->next->type, "or");
  ASSERT_NE(f->show_widget_list, nullptr);
  EXPECT_STREQ(f->show_widget_list->next->name, "Duplex_combo");

  const DescWidget *w = f->widget_list;
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->type, "combo");
  EXPECT_STREQ(w->func, "x");
  ASSERT_NE(w->property_list, nullptr);
  EXPECT_STREQ(w->property_list->res, "Duplex_text");
  EXPECT_STREQ(w->property_list->def, "1");
  // The function's ID_DUPLEX is not handed down to a property that names no id; signals differ, as
  // the inheritance test below shows.
  EXPECT_EQ(w->property_list->id, nullptr);

  const DescConflict *rule = f->conflict_list;
  ASSERT_NE(rule, nullptr);
  EXPECT_STREQ(rule->widget, "Duplex_combo");
  EXPECT_STREQ(rule->type, "no");
  ASSERT_NE(rule->widget_list, nullptr);
  // The widget nested in the rule hangs on the rule's own list, with its properties, and not on
  // the function's widget_list.
  EXPECT_STREQ(rule->widget_list->name, "Booklet_combo");
  EXPECT_STREQ(rule->widget_list->property_list->value, "False");

  const DescSpecial *s = d->special_list;
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "Nb");
  // "Nb" has no type attribute, which selects the notebook kind; type="dialog" selects the other
  // one.
  EXPECT_EQ(s->kind, DESC_SPECIAL_NOTEBOOK);
  ASSERT_NE(s->next, nullptr);
  EXPECT_EQ(s->next->kind, DESC_SPECIAL_DIALOG);
  EXPECT_STREQ(s->next->parent, "Host");
  EXPECT_EQ(s->next->accept, 0);
}

TEST_F(DescriptionTest, SignalsAndConditionsInheritTheFirstOptionId) {
  DescFile *d = Parse(R"(<configuration>
  <function name="F">
    <ID name="ID_DUPLEX"/>
    <widget name="Plain"><signal name="changed"/></widget>
    <widget name="Two">
      <signal name="toggled" id="ID_OWN">
        <condition value="True" id="ID_BOOKLET" update="Left"/>
        <condition value="False" update="None"/>
      </signal>
      <signal name="clicked"><condition value="x"/></signal>
    </widget>
    <widget name="SignalId">
      <signal name="toggled" id="ID_SIG"><condition value="True"/></signal>
    </widget>
  </function>
  <function name="NoId">
    <widget name="Bare"><signal name="changed"><condition value="1"/></signal></widget>
  </function>
</configuration>)");
  ASSERT_NE(d, nullptr);
  const DescWidget *plain = d->func_list->widget_list;
  // The signal names no id, so it takes the one from the function's ID element.
  EXPECT_STREQ(plain->signal_list->id, "ID_DUPLEX");

  const DescWidget *two = plain->next;
  const DescSignal *first = two->signal_list;
  EXPECT_STREQ(first->id, "ID_OWN");
  EXPECT_STREQ(first->condition_list->id, "ID_BOOKLET");
  // The second condition has no id and takes ID_BOOKLET from the condition before it, not ID_OWN
  // from its signal.
  EXPECT_STREQ(first->condition_list->next->id, "ID_BOOKLET");
  const DescSignal *second = first->next;
  // A signal's own id does not carry over to its sibling: after ID_OWN, the next signal falls back
  // to the function's ID_DUPLEX.
  EXPECT_STREQ(second->id, "ID_DUPLEX");
  // A condition's id does carry over to the next signal of the same widget: ID_BOOKLET wins here
  // although this signal resolved to ID_DUPLEX.
  EXPECT_STREQ(second->condition_list->id, "ID_BOOKLET");

  const DescWidget *sig_id = two->next;
  // The carried condition id ends with its widget. Here the condition takes ID_SIG from its
  // signal, not ID_BOOKLET from widget "Two".
  EXPECT_STREQ(sig_id->signal_list->condition_list->id, "ID_SIG");

  const DescWidget *bare = d->func_list->next->widget_list;
  // With no ID element in the function the ids stay null, which also shows that nothing leaks in
  // from function "F" before it.
  EXPECT_EQ(bare->signal_list->id, nullptr);
  EXPECT_EQ(bare->signal_list->condition_list->id, nullptr);
}

TEST_F(DescriptionTest, DialogButtonsAreReversedWithTheirKinds) {
  DescFile *d = Parse(R"(<configuration><special>
  <special-widget name="Dlg" type="dialog">
    <button name="a" type="OK"/>
    <button name="b" type="Cancel"/>
    <button name="c" type="Restore"/>
    <button name="d" type="Save"/>
    <button name="e" type="Print"/>
    <button name="f" type="ok"/>
    <button name="g" type="cancel"/>
    <button name="h"/>
    <ui-conflict widget="x" id="ID_DUPLEX" value="None"><widget name="y"/></ui-conflict>
  </special-widget>
  <special-widget name="Nb"><button name="ignored" type="Cancel"/></special-widget>
</special></configuration>)");
  ASSERT_NE(d, nullptr);
  struct Expected {
    const char *name;
    int kind;
  };
  // Listed from last to first, as the reader puts each new button at the head. Type names are
  // case-sensitive: "Cancel" on b gives the cancel kind, while "cancel" on g falls back to OK, as
  // does the missing type on h.
  const Expected expected[] = {{"h", DESC_BUTTON_OK},     {"g", DESC_BUTTON_OK},
                               {"f", DESC_BUTTON_OK},     {"e", DESC_BUTTON_PRINT},
                               {"d", DESC_BUTTON_SAVE},   {"c", DESC_BUTTON_RESTORE},
                               {"b", DESC_BUTTON_CANCEL}, {"a", DESC_BUTTON_OK}};
  const DescButton *b = d->special_list->button_list;
  for (const Expected &e : expected) {
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_STREQ(b->name, e.name);
    EXPECT_EQ(b->kind, e.kind) << e.name;
    b = b->next;
  }
  // The loop has stepped past "a", so a null here proves that the list holds no further buttons.
  EXPECT_EQ(b, nullptr);
  ASSERT_NE(d->special_list->conflict_list, nullptr);
  EXPECT_STREQ(d->special_list->conflict_list->widget_list->name, "y");
  const DescSpecial *nb = d->special_list->next;
  EXPECT_EQ(nb->kind, DESC_SPECIAL_NOTEBOOK);
  // A button element inside a special widget of the notebook kind is dropped, even with a valid
  // type.
  EXPECT_EQ(nb->button_list, nullptr);
}

TEST_F(DescriptionTest, RefusesDocumentsWithoutUsableConfiguration) {
  struct Case {
    const char *what;
    const char *xml;
  };
  // The "other root" case wraps an otherwise usable function, so the root name alone must cause
  // the refusal.
  const Case cases[] = {
      {"not XML", "configuration <function"},
      {"empty file", ""},
      {"other root",
       "<settings><function name=\"F\"><ID name=\"ID_DUPLEX\"/></function></settings>"},
      {"empty configuration", "<configuration/>"},
  };
  for (const Case &c : cases) EXPECT_EQ(Parse(c.xml), nullptr) << c.what;
  // Called directly because Parse would create the file first. A null result leaves nothing to
  // free.
  EXPECT_EQ(ParseConfigureFile((dir_.path() + "/missing.xml").c_str()), nullptr);
  EXPECT_EQ(ParseConfigureFile(nullptr), nullptr);
}

TEST_F(DescriptionTest, ExternalEntitiesAreNeitherLoadedNorExpanded) {
  std::string secret = dir_.Write("secret.txt", "SECRET-CONTENT");
  // One entity names a local file with a recognisable text, the other a network address from a
  // range reserved for documentation. Both are used inside an attribute value, where XML forbids
  // references to external entities.
  DescFile *d = Parse(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE configuration [\n"
      "<!ENTITY leak SYSTEM \"file://" +
      secret +
      "\">\n"
      "<!ENTITY net SYSTEM \"http://192.0.2.1/x\">\n]>\n"
      "<configuration><function name=\"F\">"
      "<ID name=\"ID_DUPLEX\" value=\"&leak;&net;\"/></function></configuration>");
  if (d == nullptr) return;  // refusing the document is safe as well
  ASSERT_NE(d->func_list, nullptr);
  const char *value = d->func_list->id->value;
  // The null test must come first, since std::string cannot be built from null. The streamed value
  // is evaluated only on failure, when it is known to be non-null.
  EXPECT_TRUE(value == nullptr || std::string(value).find("SECRET") == std::string::npos) << value;
}

TEST(DescriptionWithoutLibxml, ParsingNeedsTheBinding) {
  // Puts the global binding into a known state, whatever test ran before.
  UnbindLibxml();
  EXPECT_EQ(ParseConfigureFile("/dev/null"), nullptr);
  // The three free functions must accept null; there is no expectation to check, a crash would be
  // the failure.
  FreeConfigfileData(nullptr);
  FreeFuncList(nullptr);
  FreeSpecialWidget(nullptr);
}

TEST(LibxmlBinding, FirstLibraryThatOpensIsTheOnlyOneTried) {
  // A library that opens but lacks the parser ends the search even though a
  // complete libxml2 comes later in the list.
  const char *const incomplete_first[] = {"libc.so.6", "libxml2.so.2", nullptr};
  // The C library opens but has no xmlReadFile, so the result is -1 and the global binding stays
  // null.
  EXPECT_EQ(BindLibxml(incomplete_first), -1);
  EXPECT_EQ(g_libxml_info, nullptr);
  const char *const missing_first[] = {"libno-such-library.so.9", "libxml2.so.2", nullptr};
  // A name that cannot be opened is passed over, so the search goes on to the second entry.
  EXPECT_EQ(BindLibxml(missing_first), 0);
  ASSERT_NE(g_libxml_info, nullptr);
  EXPECT_NE(g_libxml_info->xmlReadFile, nullptr);
  UnbindLibxml();
  EXPECT_EQ(g_libxml_info, nullptr);
}

}  // namespace
