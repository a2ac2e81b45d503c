// Device-reported colour profiles become choices of their UI items and are
// replaced by the next report; the item's current choice and every
// constraint count stay right through the replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model-fixture.h"

namespace {

using telv::panel::test::choices;
using telv::panel::test::Model;

const char *const kPpd = R"(*PPD-Adobe: "4.3"
*%QXUIConfFlag: "32"
*OpenUI *QXMonitorProfile/Monitor Profile: PickOne
*DefaultQXMonitorProfile: Default
*QXMonitorProfile Off/Off: ""
*QXMonitorProfile Default/Default: ""
*CloseUI: *QXMonitorProfile
*OpenUI *QXImageMonitorProfile/Image Monitor Profile: PickOne
*DefaultQXImageMonitorProfile: Default
*QXImageMonitorProfile Default/Default: ""
*CloseUI: *QXImageMonitorProfile
*OpenUI *QXColorMode/Colour: PickOne
*DefaultQXColorMode: auto
*QXColorMode auto/Auto: ""
*QXColorMode mono/Mono: ""
*CloseUI: *QXColorMode
*OpenUI *QXMatchingMode/Matching: PickOne
*DefaultQXMatchingMode: Printer
*QXMatchingMode Printer/Printer: ""
*QXMatchingMode Monitor/Monitor: ""
*CloseUI: *QXMatchingMode
*UIConstraints: *QXMonitorProfile Default *QXColorMode mono
)";

const char *current(Model &m, const char *key) {
  return FindCurrOpt(m.items(), key);
}

TEST(DeviceProfiles, ReportedNamesGoBeforeOffAndReplaceTheLastReport) {
  Model m(kPpd);
  struct Step {
    const char *names;
    std::vector<std::string> monitor;
  } steps[] = {{"A,B", {"A", "B", "Off", "Default"}},
               {"C", {"C", "Off", "Default"}},
               {nullptr, {"Off", "Default"}},
               {"", {"", "Off", "Default"}}};
  for (const Step &s : steps) {
    ASSERT_EQ(UpdateDeviceProfileList(m.store(), "QXMonitorProfile", s.names), 0);
    EXPECT_EQ(choices(m.items(), "QXMonitorProfile"), s.monitor) << (s.names ? s.names : "NULL");
    UIItemsList *item = FindItemsList(m.items(), "QXMonitorProfile");
    EXPECT_EQ(item->num_options, static_cast<int>(s.monitor.size()));
    EXPECT_STREQ(current(m, "QXMonitorProfile"), "Default");
  }
  // Without an "Off" choice the names are appended.
  ASSERT_EQ(UpdateDeviceProfileList(m.store(), "QXImageMonitorProfile", "X,Y"), 0);
  EXPECT_EQ(choices(m.items(), "QXImageMonitorProfile"),
            (std::vector<std::string>{"Default", "X", "Y"}));
}

TEST(DeviceProfiles, MissingItemOrChoiceChangesNothing) {
  Model m(kPpd);
  EXPECT_EQ(UpdateDeviceProfileList(m.store(), "QXTextMonitorProfile", "A"), 1);
  EXPECT_EQ(UpdateDeviceProfileList(m.store(), nullptr, "A"), 1);
  EXPECT_EQ(m.ppd()->profile_items, nullptr);
}

// A reported profile that is current survives a report that lists it again;
// when it disappears, the default becomes current with its constraints
// applied, exactly as if the user had chosen it.
TEST(DeviceProfiles, CurrentProfileFollowsTheReportWithItsConstraints) {
  Model m(kPpd);
  auto mono_disabled = [&] { return GetDisableOpt(m.items(), "QXColorMode", "mono"); };
  ASSERT_EQ(mono_disabled(), 1);  // Default is current and forbids mono.
  ASSERT_EQ(UpdateDeviceProfileList(m.store(), "QXMonitorProfile", "A,B"), 0);
  UpdatePPDData(m.store(), "QXMonitorProfile", "B");
  ASSERT_STREQ(current(m, "QXMonitorProfile"), "B");
  EXPECT_EQ(mono_disabled(), 0);

  ASSERT_EQ(UpdateDeviceProfileList(m.store(), "QXMonitorProfile", "B,D"), 0);
  EXPECT_STREQ(current(m, "QXMonitorProfile"), "B");
  EXPECT_EQ(mono_disabled(), 0);

  ASSERT_EQ(UpdateDeviceProfileList(m.store(), "QXMonitorProfile", "C"), 0);
  EXPECT_STREQ(current(m, "QXMonitorProfile"), "Default");
  EXPECT_EQ(mono_disabled(), 1);
}

TEST(DeviceProfiles, MonitorListReachesAllFourItems) {
  Model m(kPpd);
  // Two of the four items exist in this PPD: the others report failure.
  EXPECT_EQ(UpdateMonitorProfileList(m.store(), "P"), 1);
  EXPECT_EQ(choices(m.items(), "QXMonitorProfile"),
            (std::vector<std::string>{"P", "Off", "Default"}));
  EXPECT_EQ(choices(m.items(), "QXImageMonitorProfile"),
            (std::vector<std::string>{"Default", "P"}));
}

// When the current reported profile goes away the item returns to its
// default without moving anything else: the default's constraints are
// counted, but other items stay on what the user chose.
TEST(DeviceProfiles, LostProfileReturnsToTheDefaultWithoutMovingOthers) {
  Model m(kPpd);
  ASSERT_EQ(UpdateDeviceProfileList(m.store(), "QXMonitorProfile", "A"), 0);
  UpdatePPDData(m.store(), "QXMonitorProfile", "A");
  UpdatePPDData(m.store(), "QXColorMode", "mono");
  ASSERT_STREQ(current(m, "QXColorMode"), "mono");
  ASSERT_EQ(UpdateDeviceProfileList(m.store(), "QXMonitorProfile", "B"), 0);
  EXPECT_STREQ(current(m, "QXMonitorProfile"), "Default");
  EXPECT_EQ(GetDisableOpt(m.items(), "QXColorMode", "mono"), 1);
  EXPECT_STREQ(current(m, "QXColorMode"), "mono");
}

// The profile IDs reach their items through kelpanSetData; the five single
// lists also take an absent value (the reported profiles are removed).
TEST(DeviceProfiles, ProfileIdsReachTheirItems) {
  const std::string ppd = std::string(kPpd) + R"(*OpenUI *QXOutputProfile/Output: PickOne
*DefaultQXOutputProfile: Default
*QXOutputProfile Default/Default: ""
*CloseUI: *QXOutputProfile
*OpenUI *QXCMYKInputLightClrSpace/CMYK Light: PickOne
*DefaultQXCMYKInputLightClrSpace: Default
*QXCMYKInputLightClrSpace Default/Default: ""
*CloseUI: *QXCMYKInputLightClrSpace
)";
  struct Case {
    int id;
    const char *value;
    const char *item;
    std::vector<std::string> choices;
  } cases[] = {
      {1059, "M", "QXImageMonitorProfile", {"Default", "M"}},
      {1059, nullptr, "QXImageMonitorProfile", {"Default", "M"}},
      {1062, "O1,O2", "QXOutputProfile", {"Default", "O1", "O2"}},
      {1062, nullptr, "QXOutputProfile", {"Default"}},
      {1098, "L", "QXCMYKInputLightClrSpace", {"Default", "L"}},
      {1098, nullptr, "QXCMYKInputLightClrSpace", {"Default"}},
  };
  Model m(ppd);
  for (const Case &c : cases) {
    m.set(c.id, c.value);
    EXPECT_EQ(choices(m.items(), c.item), c.choices)
        << c.id << " = " << (c.value ? c.value : "(absent)");
  }
}

}  // namespace
