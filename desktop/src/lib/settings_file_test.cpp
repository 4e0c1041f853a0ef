#include "desktop/src/lib/settings_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/testing/temp_dir.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
 protected:
  fs::path folder() const { return dir_ / "zenfold"; }
  SettingsFile file() const { return SettingsFile(folder()); }
  void store(std::string_view text) const { ASSERT_TRUE(write_private_file(folder() / "settings.json", text)); }
  std::string stored() const {
    std::ifstream in(folder() / "settings.json");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  Json update(std::string_view changes) const {
    auto done = file().update(Json::parse(changes));
    EXPECT_TRUE(done) << (done ? "" : done.error());
    return done ? done->values : Json();
  }

  zf::testing::TempDir dir_;
};

TEST_F(SettingsFileTest, MissingFileGivesEveryKeyWithItsDefault) {
  const auto loaded = file().read();
  EXPECT_EQ(to_json_text(loaded.values), R"({"steamRoot":null,"favourites":[],"hidden":[],"theme":null,"steamAccount":null})");
  EXPECT_FALSE(loaded.note);
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(SettingsFileTest, AChangeKeepsTheOtherKeysAndWhatThisProgramDoesNotKnow) {
  store(R"({"hidden":["steam:10"],"fromANewerVersion":{"x":1}})");
  const auto values = update(R"({"favourites":["steam:20","epic:Fn","steam:20"],"theme":"light"})");
  EXPECT_EQ(to_json_text(values),
            R"({"steamRoot":null,"favourites":["steam:20","epic:Fn"],"hidden":["steam:10"],"theme":"light","steamAccount":null})");
  EXPECT_EQ(to_json_text(file().read().values), to_json_text(values));
  EXPECT_NE(stored().find("fromANewerVersion"), std::string::npos);
}

TEST_F(SettingsFileTest, StoredValuesOfTheWrongKindFallBackToTheirDefaults) {
  store(R"({"steamRoot":5,"favourites":"steam:1","hidden":["steam:2",3],"theme":"pink"})");
  const auto loaded = file().read();
  EXPECT_EQ(loaded.values, default_settings());
  EXPECT_FALSE(loaded.note);
}

TEST_F(SettingsFileTest, DamagedFileIsKeptAsideAndTheDefaultsApplyWithANote) {
  for (std::string_view damaged : {"{\"hidden\":[\"steam:1\"", "[]", "\xff\xfe", ""}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(damaged)));
    store(damaged);
    const auto loaded = file().read();
    EXPECT_EQ(loaded.values, default_settings());
    ASSERT_TRUE(loaded.note);
    EXPECT_NE(loaded.note->find("settings.json.bad"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder() / "settings.json"));
    std::ifstream aside(folder() / "settings.json.bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
    // Said once: the defaults are what is stored now.
    EXPECT_FALSE(file().read().note);
  }
}

TEST_F(SettingsFileTest, AChangeOverADamagedFileStartsFromTheDefaults) {
  store("not json");
  auto done = file().update(Json::parse(R"({"theme":"dark"})"));
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->note);
  EXPECT_EQ(done->values["theme"], "dark");
  EXPECT_TRUE(fs::exists(folder() / "settings.json.bad"));
  EXPECT_EQ(file().read().values["theme"], "dark");
}

TEST(SettingsChanges, AcceptsOnlyKnownKeysOfTheirKind) {
  struct Case {
    const char* changes;
    const char* key;  // nullptr: accepted
    const char* reason;
  };
  const Case cases[] = {
      {R"({})", nullptr, nullptr},
      {R"({"steamRoot":"D:/Steam","favourites":[],"hidden":["steam:1"],"theme":"system"})", nullptr, nullptr},
      {R"({"steamRoot":null,"theme":null})", nullptr, nullptr},
      {R"({"colour":"red"})", "colour", "unknown setting"},
      {R"({"steamRoot":1})", "steamRoot", "expected a string or null"},
      {R"({"favourites":null})", "favourites", "expected a sequence of strings"},
      {R"({"hidden":["steam:1",2]})", "hidden", "expected a sequence of strings"},
      {R"({"theme":"pink"})", "theme", R"(expected "dark", "light", "system" or null)"},
      {R"({"steamAccount":"76561198201541659"})", nullptr, nullptr},
      {R"({"steamAccount":null})", nullptr, nullptr},
      {R"({"steamAccount":76561198201541659})", "steamAccount", "expected an account's SteamID64 as a string, or null"},
      {R"({"steamAccount":"12345"})", "steamAccount", "expected an account's SteamID64 as a string, or null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changes);
    const auto checked = check_settings_changes(Json::parse(c.changes));
    if (!c.key) {
      EXPECT_TRUE(checked);
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().first, c.key);
    EXPECT_EQ(checked.error().second, c.reason);
  }
}

}  // namespace
}  // namespace zf
