// Media brands: brand texts, the four current brands, the mapping of device
// brands to media types, the replacement of the device brands, and the
// interleaf rule that follows the current main brand.
#include <gtest/gtest.h>

#include <string>

#include "model-fixture.h"

namespace {

using telv::panel::test::Model;

const char *const kPpd = R"(*PPD-Adobe: "4.3"
*OpenUI *MediaType/Paper Type: PickOne
*DefaultMediaType: PlainPaper
*MediaType PlainPaper/Plain: ""
*MediaType HEAVY1/Heavy: ""
*MediaType TAB/Tab: ""
*CloseUI: *MediaType
*OpenUI *QXInterleafMediaType/Interleaf Type: PickOne
*DefaultQXInterleafMediaType: PlainPaper
*QXInterleafMediaType PlainPaper/Plain: ""
*QXInterleafMediaType HEAVY1/Heavy: ""
*CloseUI: *QXInterleafMediaType
*OpenUI *QXSelectBy/Select By: PickOne
*DefaultQXSelectBy: PaperType
*QXSelectBy PaperType/Type: ""
*QXSelectBy InputSlot/Source: ""
*CloseUI: *QXSelectBy
*OpenUI *QXInterleafSheet/Interleaf: PickOne
*DefaultQXInterleafSheet: False
*QXInterleafSheet True/On: ""
*QXInterleafSheet False/Off: ""
*CloseUI: *QXInterleafSheet
*UIConstraints: *QXSelectBy InputSlot *MediaType TAB
*%QXMediaBrand: "ID:1,NAME:PlainPaper,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0"
*%QXMediaBrand: "ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0"
*%QXMediaBrand: "ID:3,NAME:Recycled,WEIGHT:75,SURFACE:0,SHAPE:0,COLOR:0"
*%QXMdBrCnvTbl: "NAME:HEAVY1,WEIGHTMIN:100,WEIGHTMAX:200"
*%QXMdBrCnvTbl: "NAME:PlainPaper,WEIGHTMAX:99"
)";

// A device brand: ID with bit 16 set.
const char *const kDevHeavy = "ID:65536,NAME:Dev Heavy,WEIGHT:150,SURFACE:1,SHAPE:0,COLOR:0";
const char *const kDevTab = "ID:65537,NAME:Dev Tab,WEIGHT:300,SURFACE:1,SHAPE:2,COLOR:0";

std::string text(char *p) {
  return Model::take(p);
}

TEST(MediaBrands, BrandTextsParseOrAreRefusedWhole) {
  struct Case {
    const char *text;
    int result;
  } cases[] = {{"ID:5,NAME:A,WEIGHT:1,SURFACE:2,SHAPE:3,COLOR:4", 0},
               {"NAME:A,OTHER:x,ID:9", 0},
               {"ID:5,NAME:,WEIGHT:1", 1},
               {"ID:5,:x", 1},
               {"ID:5,NAME", 1},
               {"ID:5x,NAME:A", 1},
               {"ID:9223372036854775808,NAME:A", 1}};
  for (const Case &c : cases) {
    MediaBrandItem b{};
    EXPECT_EQ(ConvertMediaBrandStrToStruct(c.text, &b), c.result) << c.text;
    std::free(b.name);
  }
  // 64-bit values are written back whole.
  MediaBrandItem b{};
  ASSERT_EQ(ConvertMediaBrandStrToStruct(
                "ID:4294967297,NAME:Big,WEIGHT:-1,SURFACE:0,SHAPE:0,COLOR:9223372036854775807", &b),
            0);
  EXPECT_EQ(text(ConvertMediaBrandStructToStr(&b)),
            "ID:4294967297,NAME:Big,WEIGHT:-1,SURFACE:0,SHAPE:0,COLOR:9223372036854775807");
  std::free(b.name);

  // A PPD line whose brand text is longer than the limit adds nothing.
  Model m(kPpd);
  std::string name(260, 'x');
  EXPECT_EQ(SetMediaBrand(m.ppd(), ("\"ID:7,NAME:" + name + "\"").c_str()), 1);
  EXPECT_EQ(text(MakeMediaBrandListChar(m.ppd())).find("ID:7"), std::string::npos);
}

TEST(MediaBrands, DefaultsFromThePpdAndListsWithCounts) {
  Model m(kPpd);
  MediaBrand *mb = m.ppd()->media_brand;
  ASSERT_NE(mb, nullptr);
  ASSERT_NE(mb->default_brand, nullptr);
  EXPECT_EQ(mb->default_brand->id, 1);
  EXPECT_EQ(mb->current_brand, mb->default_brand);
  ASSERT_NE(mb->default_insert, nullptr);
  EXPECT_EQ(mb->default_insert->id, 2);
  ASSERT_NE(mb->default_interleaf, nullptr);
  EXPECT_EQ(mb->default_interleaf->id, 1);

  ASSERT_EQ(RemakeMediaBrandList(m.ppd(), (std::string(kDevHeavy) + "," + kDevTab).c_str()), 0);
  // A PPD brand without a MediaType choice counts -1; a device brand
  // outside every conversion entry counts 0 and has no interleaf type.
  EXPECT_EQ(text(MakeMediaBrandListChar(m.ppd())),
            "ID:1,NAME:PlainPaper,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0,<0>,"
            "ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0,<0>,"
            "ID:3,NAME:Recycled,WEIGHT:75,SURFACE:0,SHAPE:0,COLOR:0,<-1>,"
            "ID:65536,NAME:Dev Heavy,WEIGHT:150,SURFACE:1,SHAPE:0,COLOR:0,<0>,"
            "ID:65537,NAME:Dev Tab,WEIGHT:300,SURFACE:1,SHAPE:2,COLOR:0,<0>");
  EXPECT_EQ(text(MakeInterleafMediaBrandListChar(m.ppd())),
            "ID:1,NAME:PlainPaper,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0,<0>,"
            "ID:65536,NAME:Dev Heavy,WEIGHT:150,SURFACE:1,SHAPE:0,COLOR:0,<0>");
  EXPECT_EQ(text(MakeInsertMediaBrandListChar(m.ppd())),
            "ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0,<0>,"
            "ID:65537,NAME:Dev Tab,WEIGHT:300,SURFACE:1,SHAPE:2,COLOR:0,<0>");
}

TEST(MediaBrands, ChoosingABrandSelectsItsMediaType) {
  Model m(kPpd);
  ASSERT_EQ(RemakeMediaBrandList(m.ppd(), kDevHeavy), 0);
  struct Case {
    const char *brand;
    const char *current_brand;
    const char *media_type;
  } cases[] = {
      {kDevHeavy, kDevHeavy, "HEAVY1"},
      {"ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0",
       "ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0", "TAB"},
      // Same ID, another weight: the default brand.
      {"ID:2,NAME:TAB,WEIGHT:999,SURFACE:0,SHAPE:2,COLOR:0",
       "ID:1,NAME:PlainPaper,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0", "PlainPaper"},
  };
  for (const Case &c : cases) {
    UpdateMediaBrand(m.store(), c.brand);
    EXPECT_EQ(text(MakeMediaBrandChar(m.ppd())), c.current_brand) << c.brand;
    EXPECT_STREQ(FindCurrOpt(m.items(), "MediaType"), c.media_type) << c.brand;
  }
}

// The current brands never point at a freed brand: after a rebuild they
// are the new brand with the same ID, or the default.
TEST(MediaBrands, RebuiltDeviceBrandsKeepTheCurrentBrandsValid) {
  Model m(kPpd);
  ASSERT_EQ(RemakeMediaBrandList(m.ppd(), (std::string(kDevHeavy) + "," + kDevTab).c_str()), 0);
  UpdateMediaBrand(m.store(), kDevHeavy);
  UpdateInsertMediaBrand(m.store(), kDevTab);
  ASSERT_EQ(m.ppd()->media_brand->current_brand->id, 65536);
  ASSERT_EQ(m.ppd()->media_brand->current_insert->id, 65537);

  ASSERT_EQ(RemakeMediaBrandList(m.ppd(), kDevHeavy), 0);
  EXPECT_EQ(text(MakeMediaBrandChar(m.ppd())), kDevHeavy);
  EXPECT_EQ(text(MakeInsertMediaBrandChar(m.ppd())),
            "ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0");

  ASSERT_EQ(RemakeMediaBrandList(m.ppd(), ""), 0);
  EXPECT_EQ(text(MakeMediaBrandChar(m.ppd())),
            "ID:1,NAME:PlainPaper,WEIGHT:80,SURFACE:0,SHAPE:0,COLOR:0");
  EXPECT_EQ(text(MakeMediaBrandListChar(m.ppd())).find("65536"), std::string::npos);
}

// With QXSelectBy on PaperType, a current brand of shape 2 disables
// interleaf sheets; the count follows the brand through every change,
// including a rebuild of the device brands.
TEST(MediaBrands, InterleafRuleFollowsTheCurrentBrand) {
  Model m(kPpd);
  auto interleaf_disabled = [&] { return GetDisableOpt(m.items(), "QXInterleafSheet", "True"); };
  ASSERT_EQ(RemakeMediaBrandList(m.ppd(), kDevTab), 0);
  ASSERT_EQ(interleaf_disabled(), 0);
  UpdateMediaBrand(m.store(), kDevTab);
  EXPECT_EQ(interleaf_disabled(), 1);
  UpdateMediaBrand(m.store(), "ID:3,NAME:Recycled,WEIGHT:75,SURFACE:0,SHAPE:0,COLOR:0");
  EXPECT_EQ(interleaf_disabled(), 0);
  UpdateMediaBrand(m.store(), kDevTab);
  ASSERT_EQ(interleaf_disabled(), 1);
  // The device brand goes away: the default (shape 0) is current and the
  // rule is withdrawn.
  ASSERT_EQ(UpdateMediaBrandList(m.store(), nullptr), 0);
  EXPECT_EQ(m.ppd()->media_brand->current_brand, m.ppd()->media_brand->default_brand);
  EXPECT_EQ(interleaf_disabled(), 0);
}

TEST(MediaBrands, MediaTypeChangeMakesItsBrandCurrent) {
  Model m(kPpd);
  UpdatePPDData(m.store(), "MediaType", "TAB");
  UpdateMediaBrandWithCurrMediaType(m.store(), 0);
  EXPECT_EQ(m.ppd()->media_brand->current_brand->id, 2);
  UpdatePPDData(m.store(), "MediaType", "HEAVY1");
  UpdateMediaBrandWithCurrMediaType(m.store(), 0);
  EXPECT_EQ(m.ppd()->media_brand->current_brand->id, 1);
}

// The device-information IDs reach the brand operations through
// kelpanSetData, and kelpanGetData shows the result.
TEST(MediaBrands, SetterIdsReachTheBrands) {
  Model m(kPpd);
  const std::string tab = "ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0";
  struct Case {
    int id;
    const char *value;
    int shown_id;
    std::string shown;  // what kelpanGetData(shown_id) must contain
    const char *media_type;
    const char *interleaf_type;
  } cases[] = {
      {1049, kDevHeavy, 1049, "ID:65536,NAME:Dev Heavy", "PlainPaper", "PlainPaper"},
      {1050, kDevHeavy, 1050, kDevHeavy, "HEAVY1", "PlainPaper"},
      {1054, tab.c_str(), 1054, tab, "HEAVY1", "PlainPaper"},
      {1057, kDevHeavy, 1057, kDevHeavy, "HEAVY1", "HEAVY1"},
      // No device brands any more: the main brand falls back to the default
      // (the media type stays as it was chosen).
      {1049, nullptr, 1050, "ID:1,NAME:PlainPaper", "HEAVY1", "HEAVY1"},
      // A brand text that does not parse changes nothing.
      {1050, "ID:2,NAME", 1050, "ID:1,NAME:PlainPaper", "HEAVY1", "HEAVY1"},
  };
  for (const Case &c : cases) {
    m.set(c.id, c.value);
    std::string what = std::to_string(c.id) + " = " + (c.value ? c.value : "(absent)");
    EXPECT_NE(m.get(c.shown_id).find(c.shown), std::string::npos) << what;
    EXPECT_STREQ(FindCurrOpt(m.items(), "MediaType"), c.media_type) << what;
    EXPECT_STREQ(FindCurrOpt(m.items(), "QXInterleafMediaType"), c.interleaf_type) << what;
  }
  EXPECT_EQ(m.get(1049).find("65536"), std::string::npos);
}

// The main brand follows the media type: when it is set by its ID, and when
// a constraint moves it off a choice that became unavailable.
TEST(MediaBrands, BrandFollowsTheMediaTypeSetOrMoved) {
  Model m(kPpd);
  auto interleaf_disabled = [&] { return GetDisableOpt(m.items(), "QXInterleafSheet", "True"); };
  m.set(2, "TAB");
  EXPECT_EQ(m.ppd()->media_brand->current_brand->id, 2);
  EXPECT_EQ(interleaf_disabled(), 1);
  // Selecting by source rules out TAB: the media type goes back to its
  // default, the brand with it, and the interleaf rule is withdrawn.
  UpdatePPDData(m.store(), "QXSelectBy", "InputSlot");
  ASSERT_STREQ(FindCurrOpt(m.items(), "MediaType"), "PlainPaper");
  EXPECT_EQ(m.ppd()->media_brand->current_brand->id, 1);
  EXPECT_EQ(interleaf_disabled(), 0);
}

// The elementary step of the interleaf rule goes through MarkDisableOpt:
// it reports the item and never takes a count below 0.
TEST(MediaBrands, InterleafStepReportsAndStaysAtZero) {
  Model m(kPpd);
  UpdateMediaBrand(m.store(), "ID:2,NAME:TAB,WEIGHT:160,SURFACE:0,SHAPE:2,COLOR:0");
  ASSERT_EQ(GetDisableOpt(m.items(), "QXInterleafSheet", "True"), 1);
  InitUpdateOption(m.store());
  ChkMediaBrandInterleafSheet(m.store(), -1);
  ChkMediaBrandInterleafSheet(m.store(), -1);
  EXPECT_EQ(GetDisableOpt(m.items(), "QXInterleafSheet", "True"), 0);
  // Only the first step changed a count; the change list names the item.
  EXPECT_EQ(Model::take(ExitUpdateOption(m.store())), std::to_string(ToID("QXInterleafSheet")));
}

// The conflict lists name every brand with the part of its media type's
// count that the installed equipment causes.
TEST(MediaBrands, ConflictListsCountTheEquipmentPerBrand) {
  Model m(std::string(kPpd) + R"(*OpenUI *QXSrcOption/Source Option: PickOne
*DefaultQXSrcOption: None
*QXSrcOption None/None: ""
*QXSrcOption Deck/Deck: ""
*CloseUI: *QXSrcOption
*UIConstraints: *QXSrcOption None *MediaType HEAVY1
*UIConstraints: *QXSrcOption None *QXInterleafMediaType HEAVY1
*UIConstraints: *QXSelectBy PaperType *MediaType TAB
)");
  ASSERT_EQ(RemakeMediaBrandList(m.ppd(), (std::string(kDevHeavy) + "," + kDevTab).c_str()), 0);
  auto conflicts = [&](int id) { return Model::take(kelpanGetDevOptionConflict(m.store(), id)); };
  // TAB is disabled too, but not by equipment; Dev Tab maps to nothing.
  const std::string main = "PlainPaper<0>,TAB<0>,Recycled<0>,Dev Heavy<1>,Dev Tab<0>";
  EXPECT_EQ(conflicts(1049), main);
  EXPECT_EQ(conflicts(1053), main);
  EXPECT_EQ(conflicts(1056), main);
  // Without a cover item nothing is caused by equipment; with the deck
  // installed nothing is either.
  const std::string none = "PlainPaper<0>,TAB<0>,Recycled<0>,Dev Heavy<0>,Dev Tab<0>";
  EXPECT_EQ(conflicts(1091), none);
  UpdatePPDData(m.store(), "QXSrcOption", "Deck");
  EXPECT_EQ(conflicts(1049), none);
  EXPECT_EQ(conflicts(1025), "(absent)");
}

}  // namespace
