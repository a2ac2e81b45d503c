// The overlay form list reported by the device: parsing, its text form, and
// the overlay switched off when the chosen form is not usable.
#include <gtest/gtest.h>

#include <string>

#include "model-fixture.h"

namespace {

using telv::panel::test::Model;

const char *const kPpd = R"(*PPD-Adobe: "4.3"
*%QXOverlay: True
*OpenUI *QXOverlay/Overlay: PickOne
*DefaultQXOverlay: NoUseOverlay
*QXOverlay NoUseOverlay/Off: ""
*QXOverlay UseOverlay/Use: ""
*QXOverlay CreatFormFile/Create: ""
*CloseUI: *QXOverlay
)";

std::string form_list(Model &m) {
  return Model::take(MakeFormListChar(m.ppd()));
}

TEST(Forms, ListKeepsCompleteEntriesInOrder) {
  struct Case {
    const char *text, *list;
  } cases[] = {
      {"HANDLE:1,NAME:Letterhead,DATE:2026-01-02,COLOR:mono",
       "HANDLE:1,NAME:Letterhead,DATE:2026-01-02,COLOR:mono<0>"},
      {"HANDLE:1,NAME:A,DATE:d,COLOR:c,HANDLE:2,NAME:B,DATE:e,COLOR:f",
       "HANDLE:1,NAME:A,DATE:d,COLOR:c<0>,HANDLE:2,NAME:B,DATE:e,COLOR:f<0>"},
      {"HANDLE:1,NAME:A,DATE:d,HANDLE:2,NAME:B,DATE:e,COLOR:f",
       "HANDLE:2,NAME:B,DATE:e,COLOR:f<0>"},
      {"NAME:A,DATE:d,COLOR:c", "(absent)"},
      {"", "(absent)"},
  };
  for (const Case &c : cases) {
    Model m(kPpd);
    ASSERT_NE(m.ppd()->job_account, nullptr);
    EXPECT_EQ(UpdateFormList(m.store(), c.text), 0);
    EXPECT_EQ(form_list(m), c.list) << c.text;
  }
}

TEST(Forms, OverlayIsSwitchedOffWhenTheChosenFormIsNotUsable) {
  Model m(kPpd);
  ASSERT_EQ(UpdateFormList(m.store(), "HANDLE:2,NAME:B,DATE:e,COLOR:f"), 0);
  UpdatePPDData(m.store(), "QXOverlay", "UseOverlay");
  ASSERT_EQ(UpdateFormHandle(m.store(), "2"), 0);
  EXPECT_STREQ(FindCurrOpt(m.items(), "QXOverlay"), "UseOverlay");
  EXPECT_STREQ(m.ppd()->job_account->form_handle, "2");
  // A list without the chosen form.
  ASSERT_EQ(UpdateFormList(m.store(), "HANDLE:3,NAME:C,DATE:e,COLOR:f"), 0);
  EXPECT_STREQ(FindCurrOpt(m.items(), "QXOverlay"), "NoUseOverlay");
  // A form that is present but not usable (state above 0).
  UpdatePPDData(m.store(), "QXOverlay", "UseOverlay");
  m.ppd()->job_account->form_list->state = 1;
  ASSERT_EQ(UpdateFormHandle(m.store(), "3"), 0);
  EXPECT_STREQ(FindCurrOpt(m.items(), "QXOverlay"), "NoUseOverlay");
  EXPECT_EQ(form_list(m), "HANDLE:3,NAME:C,DATE:e,COLOR:f<1>");
}

TEST(Forms, WithoutAJobAccountRecordNothingIsKept) {
  Model m("*PPD-Adobe: \"4.3\"\n");
  EXPECT_EQ(UpdateFormList(m.store(), "HANDLE:1,NAME:A,DATE:d,COLOR:c"), 1);
  EXPECT_EQ(UpdateFormHandle(m.store(), "1"), 0);
  EXPECT_EQ(UpdateFormHandle(m.store(), nullptr), 1);
  EXPECT_EQ(form_list(m), "(absent)");
}

// The form list set and read by its ID, as the dialog does when the
// device reports the forms; an absent value keeps the list.
TEST(Forms, ListByIdFollowsTheChosenForm) {
  Model m(kPpd);
  m.set(1067, "2");
  m.set(1123, "HANDLE:2,NAME:B,DATE:e,COLOR:f");
  UpdatePPDData(m.store(), "QXOverlay", "UseOverlay");
  struct Step {
    const char *list;
    const char *shown;
    const char *overlay;
  } steps[] = {
      {"HANDLE:2,NAME:B,DATE:e,COLOR:f,HANDLE:4,NAME:D,DATE:g,COLOR:h",
       "HANDLE:2,NAME:B,DATE:e,COLOR:f<0>,HANDLE:4,NAME:D,DATE:g,COLOR:h<0>", "UseOverlay"},
      {nullptr, "HANDLE:2,NAME:B,DATE:e,COLOR:f<0>,HANDLE:4,NAME:D,DATE:g,COLOR:h<0>",
       "UseOverlay"},
      {"HANDLE:4,NAME:D,DATE:g,COLOR:h", "HANDLE:4,NAME:D,DATE:g,COLOR:h<0>", "NoUseOverlay"},
  };
  for (const Step &s : steps) {
    m.set(1123, s.list);
    EXPECT_EQ(m.get(1123), s.shown) << (s.list ? s.list : "(absent)");
    EXPECT_STREQ(FindCurrOpt(m.items(), "QXOverlay"), s.overlay) << (s.list ? s.list : "(absent)");
  }
}

}  // namespace
