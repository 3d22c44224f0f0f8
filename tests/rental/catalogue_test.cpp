// Catalogue replies, the searches of both panels, the automatic search and the card-type boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_numbers.h"
#include "rental/catalogue_reader.h"
#include "rental/catalogue_search.h"
#include "rental_fixture.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

// Two projects with a numeric price. The second has an unknown member and no country_name, which
// the reader has to get past.
const char* const kPanelOneReply =
    R"({"code":0,"msg":"获取成功","data":[{"project_id":"P1","name":"微信","country_id":"C1","country_name":"HK","price":1.5},)"
    R"({"project_id":"P2","name":"QQ","country_id":"C2","x":"y","price":2}]})";
// Here the prices are quoted, so "1.0" keeps its zero in the item text, and each project begins
// with an id member.
const char* const kPanelTwoReply =
    R"({"code":0,"msg":"获取成功","data":[{"id":1,"project_id":7,"name":"抖音","price":"0.8"},)"
    R"({"id":2,"project_id":9,"name":"QQ","price":"1.0"}]})";
const char* const kCountryReply =
    R"({"code":0,"msg":"获取成功","data":[{"id":1,"name":"美国","cuy":"US"},{"id":2,"name":"英国","cuy":"GB"}]})";

// Two projects give three entries, since reading starts at every opening brace. Entries and items
// run in parallel: item i is the display text of entry i.
TEST(CatalogueReaderTest, PanelOneReadsEveryBraceTheOuterObjectIncluded) {
  const CatalogueList<PanelOneProject> list = ReadPanelOneProjects(L(kPanelOneReply));
  ASSERT_EQ(list.entries.size(), 3u);
  // The reply's outer object runs to the first "}" and reads the first project's fields.
  EXPECT_EQ(list.entries[0].projectId, "P1");
  EXPECT_EQ(list.entries[0].countryId, "C1");
  EXPECT_EQ(list.items[0], L("微信--1.5\r\n"));
  // This is the first project's own object, so it repeats entry 0.
  EXPECT_EQ(list.entries[1].projectId, "P1");
  EXPECT_EQ(list.items[1], L("微信--1.5\r\n"));
  EXPECT_EQ(list.entries[2].projectId, "P2");
  EXPECT_EQ(list.entries[2].countryId, "C2");
  EXPECT_EQ(list.items[2], "QQ--2\r\n");
}

// The outer object has no id at its start and is not counted, so two objects give exactly two
// entries, unlike panel one's reply.
TEST(CatalogueReaderTest, PanelTwoAndCountryObjectsStartAtTheIdMember) {
  const CatalogueList<PanelTwoProject> projects = ReadPanelTwoProjects(L(kPanelTwoReply));
  ASSERT_EQ(projects.entries.size(), 2u);
  EXPECT_EQ(projects.entries[0].projectId, "7");
  EXPECT_EQ(projects.items[0], L("抖音--0.8\r\n"));
  EXPECT_EQ(projects.items[1], "QQ--1.0\r\n");

  const CatalogueList<CountryEntry> countries = ReadCountries(L(kCountryReply));
  ASSERT_EQ(countries.entries.size(), 2u);
  EXPECT_EQ(countries.entries[0].name, L("美国"));
  EXPECT_EQ(countries.entries[0].code, "US");
  EXPECT_EQ(countries.items[0], L("US----美国\r\n"));
}

// An object with only an id still makes an entry, which keeps entries and items at the same
// length. An empty name and an empty price leave just the separator and the line break.
TEST(CatalogueReaderTest, MissingFieldsGiveEmptyTextsAndItemsStillCount) {
  const CatalogueList<PanelTwoProject> list = ReadPanelTwoProjects(R"({"data":[{"id":1}]})");
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].projectId, "");
  EXPECT_EQ(list.items[0], "--\r\n");
  EXPECT_EQ(ProjectPriceOfItem(list.items[0]), "");
  // With two separators in the item, the name ends at the first and the price starts after the
  // last: "a--b--12" gives "a" and "12". The line break is not part of the price.
  EXPECT_EQ(ProjectNameOfItem(L("a--b--12\r\n")), "a");
  EXPECT_EQ(ProjectPriceOfItem(L("a--b--12\r\n")), "12");
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// Replies that would cost far more than their size are refused whole: too many objects, or objects
// that overlap (each "{" of panel one starts one, all ending at the same "}").
TEST(CatalogueReaderTest, RepliesOverTheBoundsAreRefusedWhole) {
  const std::string manyBraces = Repeated("{}", std::size_t{8} << 20);  // 16 MiB
  const std::string overlapping = Repeated("{", 3) + std::string(std::size_t{1} << 20, 'x') + "}";
  struct Case {
    std::string name, reply;
    bool tooLarge;
    std::size_t rows;
  };
  const std::vector<Case> cases{
      {"16 MiB of {}", "获取成功" + manyBraces, true, 0},
      {"the most objects", Repeated("{}", kMaxCatalogueRows), false, kMaxCatalogueRows},
      {"one object more", Repeated("{}", kMaxCatalogueRows + 1), true, 0},
      {"three objects over one MiB", overlapping, true, 0},
      {"one object of one MiB", overlapping.substr(2), false, 1},
  };
  for (const Case& c : cases) {
    const CatalogueList<PanelOneProject> list = ReadPanelOneProjects(c.reply);
    EXPECT_EQ(list.tooLarge, c.tooLarge) << c.name;
    EXPECT_EQ(list.entries.size(), c.rows) << c.name;
    EXPECT_EQ(list.items.size(), c.rows) << c.name;
  }
  const std::string ids = Repeated(R"({"id":1})", kMaxCatalogueRows + 1);
  EXPECT_TRUE(ReadPanelTwoProjects(ids).tooLarge);
  EXPECT_TRUE(ReadCountries(ids).tooLarge);
  EXPECT_FALSE(ReadCountries(ids.substr(8)).tooLarge);
}

// The rig works on the two fakes by reference, so they are declared before it: they are built
// first and destroyed last. A test can therefore change a reply between two searches and the next
// search sees it.
class CatalogueSearchTest : public ::testing::Test {
 protected:
  CatalogueSearchTest() : rig(numbers, catalogue, 1) {
    catalogue.panelOneReply = L(kPanelOneReply);
    catalogue.panelTwoReply = L(kPanelTwoReply);
    catalogue.countryReply = L(kCountryReply);
  }

  FakeNumbers numbers;
  FakeCatalogue catalogue;
  RentalRig rig;
};

// The channel chosen at the start sends platform_id=10 and channel 1 sends platform_id=2. The
// "denied" reply counts as a failed search.
TEST_F(CatalogueSearchTest, PanelOneSearchUsesTheChannelAndReplacesTheList) {
  rig.models.one.keyword.SetText("wx");
  PanelOneProjectSearch(rig.context);
  rig.models.one.platform.Select(1);
  rig.models.one.keyword.SetText("");
  catalogue.panelOneReply = R"({"msg":"denied"})";
  PanelOneProjectSearch(rig.context);
  EXPECT_EQ(catalogue.Requests(), (std::vector<std::string>{"platform_id=10&key=wx", "platform_id=2&key="}));
  // A failed search leaves panel one's combo empty.
  EXPECT_EQ(rig.models.one.project.Count(), 0);
  EXPECT_FALSE(rig.catalogues.panelOne.ChosenEntry());

  catalogue.panelOneReply = L(kPanelOneReply);
  PanelOneProjectSearch(rig.context);
  EXPECT_EQ(rig.models.one.project.Count(), 3);
  EXPECT_EQ(rig.models.one.project.Selected(), 0);
  // Item 2 is P2 because the outer object's extra entry comes first and moves the projects down by
  // one.
  rig.models.one.project.Select(2);
  EXPECT_EQ(rig.catalogues.panelOne.ChosenEntry()->projectId, "P2");

  // No channel chosen: no request, the list stays, item 0 is chosen.
  rig.models.one.platform.Select(-1);
  PanelOneProjectSearch(rig.context);
  // Still the two requests from above and the one successful repeat.
  EXPECT_EQ(catalogue.Requests().size(), 3u);
  EXPECT_EQ(rig.models.one.project.Count(), 3);
  EXPECT_EQ(rig.models.one.project.Selected(), 0);
}

// The rig does not start on panel two, so the first two searches send nothing. On failure this
// panel differs from panel one: the old projects stay and only the choice goes back to item 0.
TEST_F(CatalogueSearchTest, PanelTwoSearchesRunOnlyOnPanelTwoAndKeepTheListOnFailure) {
  PanelTwoProjectSearch(rig.context);
  CountrySearch(rig.context);
  EXPECT_TRUE(catalogue.Requests().empty());

  rig.models.tab.SetCurrent(kTabPanelTwo);
  PanelTwoProjectSearch(rig.context);
  CountrySearch(rig.context);
  EXPECT_EQ(catalogue.Requests(), (std::vector<std::string>{"platform_id=3&key=", "country&key="}));
  // The random country is put in front of the two countries of the reply, so item 1 belongs to
  // country entry 0, "US".
  EXPECT_EQ(rig.models.two.country.Count(), 3);
  EXPECT_EQ(rig.models.two.country.SelectedText(), L("----随机国家----"));
  EXPECT_FALSE(rig.catalogues.countries.ChosenEntry());  // the random country has no code
  rig.models.two.country.Select(1);
  EXPECT_EQ(rig.catalogues.countries.ChosenEntry()->code, "US");

  // Choosing item 1 first makes the return to item 0 visible after the failed search.
  rig.models.two.project.Select(1);
  catalogue.panelTwoReply.clear();  // a transport failure
  catalogue.countryReply = R"({"msg":"获取成功","data":[]})";
  PanelTwoProjectSearch(rig.context);
  EXPECT_EQ(rig.models.two.project.Count(), 2);
  EXPECT_EQ(rig.models.two.project.Selected(), 0);
  EXPECT_EQ(rig.catalogues.panelTwo.ChosenEntry()->projectId, "7");
  // The project search above does not read this reply, so it is enough to convert its message
  // before the country search. It is a success with an empty list, which does replace the
  // countries and leaves only the random one.
  catalogue.countryReply = L(catalogue.countryReply);
  CountrySearch(rig.context);
  EXPECT_EQ(rig.models.two.country.Items(), (std::vector<std::string>{L("----随机国家----")}));
}

TEST_F(CatalogueSearchTest, AReplyTooLargeIsToldAndChangesNoList) {
  rig.models.tab.SetCurrent(kTabPanelTwo);
  PanelTwoProjectSearch(rig.context);
  CountrySearch(rig.context);
  const std::string huge = L("获取成功") + Repeated(R"({"id":1})", kMaxCatalogueRows + 1);
  catalogue.panelTwoReply = huge;
  catalogue.countryReply = huge;
  PanelTwoProjectSearch(rig.context);
  EXPECT_EQ(rig.models.two.project.Count(), 2);
  EXPECT_EQ(rig.models.two.status.Part(kStatusState), L("项目列表过大，未载入"));
  CountrySearch(rig.context);
  EXPECT_EQ(rig.models.two.country.Count(), 3);
  EXPECT_EQ(rig.models.two.status.Part(kStatusState), L("国家列表过大，未载入"));

  catalogue.panelOneReply = L("获取成功") + Repeated("{}", kMaxCatalogueRows + 1);
  PanelOneProjectSearch(rig.context);
  EXPECT_EQ(rig.models.one.project.Count(), 0);
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("项目列表过大，未载入"));
}

// Both searches run on threads of their own, so the test waits for them to end before it looks at
// the lists. Only the number of requests is checked, as the two may arrive in either order.
TEST_F(CatalogueSearchTest, OpeningAnEmptyPanelTwoSearchesBothListsOnItsOwnThreads) {
  OnTabChanged(rig.context, kTabPanelOne);
  EXPECT_TRUE(catalogue.Requests().empty());
  OnTabChanged(rig.context, kTabPanelTwo);
  ASSERT_TRUE(rig.threads.WaitAllEnded(std::chrono::seconds(20)));
  EXPECT_EQ(catalogue.Requests().size(), 2u);
  EXPECT_EQ(rig.models.two.project.Count(), 2);
  EXPECT_EQ(rig.models.two.country.Count(), 3);

  // With a project chosen, opening panel two again starts nothing.
  OnTabChanged(rig.context, kTabPanelOne);
  OnTabChanged(rig.context, kTabPanelTwo);
  ASSERT_TRUE(rig.threads.WaitAllEnded(std::chrono::seconds(20)));
  EXPECT_EQ(catalogue.Requests().size(), 2u);
}

// A click toggles its own box and clears the other one. A second click on the same box leaves both
// unticked, so "neither" is a valid state.
TEST_F(CatalogueSearchTest, CardTypeBoxesExcludeEachOther) {
  OnVirtualCardClicked(rig.context);
  EXPECT_TRUE(rig.models.one.virtualCard.Ticked());
  EXPECT_FALSE(rig.models.one.realCard.Ticked());
  OnVirtualCardClicked(rig.context);
  EXPECT_FALSE(rig.models.one.virtualCard.Ticked());
  EXPECT_FALSE(rig.models.one.realCard.Ticked());
  OnRealCardClicked(rig.context);
  EXPECT_TRUE(rig.models.one.realCard.Ticked());
  EXPECT_FALSE(rig.models.one.virtualCard.Ticked());
}

}  // namespace
}  // namespace jiema::testing
