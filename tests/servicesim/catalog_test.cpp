// Project and country lists, read the way the client's catalogue reads them.
#include "sim_fixture.h"

namespace jiema::sim::testing {
namespace {

using CatalogTest = SimTest;

// These four platforms share one object layout, which is read by cutting text between markers and
// not by a JSON parser. The order of the members and the characters after each value are therefore
// part of what is checked.
TEST_F(CatalogTest, PanelOneProjectObjectsCarryEveryMarkerOfEveryPlatform) {
  const std::string token = Login();
  for (const char* platform : {"2", "8", "9", "10"}) {
    const std::string view =
        PostView("/api/project", std::string("platform_id=") + platform + "&key=", token);
    ASSERT_NE(view.find("获取成功"), std::string::npos) << platform;
    // Every "{" starts an object; the reply's outer object is the first one.
    const std::vector<std::string> objects = BetweenAll(view, "{", "}", "}");
    // One outer object plus at least three projects.
    ASSERT_GE(objects.size(), 4u) << platform;
    for (std::size_t i = 1; i < objects.size(); ++i) {
      const std::string& o = objects[i];
      const std::string id = Between(o, "project_id\":\"", "\",");
      EXPECT_FALSE(id.empty()) << o;
      EXPECT_EQ(id.find('"'), std::string::npos) << o;
      const std::string name = Between(o, "name\":\"", "\"");
      EXPECT_FALSE(name.empty()) << o;
      // A name cut too long would run into the country member that is also in the object.
      EXPECT_EQ(name.find("country"), std::string::npos) << o;
      EXPECT_FALSE(Between(o, "country_id\":\"", "\",\"").empty()) << o;
      // The price is an unquoted number and the last member, so the closing brace is its end
      // marker. It would stop working if a member were added after it.
      const std::string price = Between(o, "price\":", "}");
      EXPECT_FALSE(price.empty()) << o;
      EXPECT_EQ(price.find_first_not_of("0123456789."), std::string::npos) << o;
    }
  }
}

TEST_F(CatalogTest, PanelOneProjectOfTheDemoData) {
  const std::string view = PostView("/api/project", "platform_id=10&key=" + PercentEncode("微信"), Login());
  const std::vector<std::string> objects = BetweenAll(view, "{", "}", "}");
  ASSERT_EQ(objects.size(), 2u);  // the outer object and 微信
  EXPECT_EQ(Between(objects[1], "project_id\":\"", "\","), "1001");
  EXPECT_EQ(Between(objects[1], "name\":\"", "\""), "微信");
  EXPECT_EQ(Between(objects[1], "country_id\":\"", "\",\""), "hk");
  EXPECT_EQ(Between(objects[1], "price\":", "}"), "1.5");
}

// Here the project id is a bare number and the price a quoted string with two decimals, the
// reverse of the other platforms, where the same kind of price reads 1.5.
TEST_F(CatalogTest, PlatformThreeProjectsBeginWithIdAndQuoteOnlyThePrice) {
  const std::string view = PostView("/api/project", "platform_id=3&key=", Login());
  ASSERT_NE(view.find("获取成功"), std::string::npos);
  // Starting the cut at the id member leaves out the outer object, so the count is that of the
  // projects alone.
  const std::vector<std::string> objects = BetweenAll(view, "{\"id", "}");
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(Between(objects[0], "project_id\":", ",\""), "7");
  EXPECT_EQ(Between(objects[0], "name\":\"", "\""), "Telegram");
  EXPECT_EQ(Between(objects[0], "price\":\"", "\""), "0.80");
  for (const std::string& o : objects) {
    EXPECT_EQ(Between(o, "project_id\":", ",\"").find_first_not_of("0123456789"), std::string::npos) << o;
  }
}

// Separates two outcomes that both list nothing: a keyword without matches is still a success with
// an empty list, while an unknown platform is a refusal with a message.
TEST_F(CatalogTest, KeywordFiltersAndUnknownPlatformIsRefused) {
  const std::string token = Login();
  EXPECT_EQ(
      BetweenAll(PostView("/api/project", "platform_id=3&key=" + PercentEncode("谷歌"), token), "{\"id", "}")
          .size(),
      1u);
  const std::string none = PostView("/api/project", "platform_id=10&key=zzz", token);
  EXPECT_NE(none.find("获取成功"), std::string::npos);
  EXPECT_EQ(BetweenAll(none, "{", "}").size(), 1u);  // only the outer object
  const std::string bad = PostView("/api/project", "platform_id=5&key=", token);
  EXPECT_EQ(bad.find("获取成功"), std::string::npos);
  EXPECT_EQ(Between(bad, "message\":\"", "\""), "平台不存在");
}

TEST_F(CatalogTest, CountriesHaveNameAndCodeMarkers) {
  const std::string token = Login();
  const std::string view = PostView("/api/country", "platform_id=3&key=", token);
  ASSERT_NE(view.find("获取成功"), std::string::npos);
  const std::vector<std::string> objects = BetweenAll(view, "{\"id", "}");
  ASSERT_EQ(objects.size(), 10u);
  // The end marker includes the comma, so the name must be followed by another member.
  EXPECT_EQ(Between(objects[0], "name\":\"", "\","), "美国");
  // This is the value a platform 3 rent sends as its cny field.
  EXPECT_EQ(Between(objects[0], "cuy\":\"", "\""), "US");
  // Part of a country's name is enough for the filter to match.
  const std::string filtered = PostView("/api/country", "platform_id=3&key=" + PercentEncode("马来"), token);
  const std::vector<std::string> one = BetweenAll(filtered, "{\"id", "}");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(Between(one[0], "cuy\":\"", "\""), "MY");
}

}  // namespace
}  // namespace jiema::sim::testing
