#include "core/steam/covers.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/testing/named_pipe.hpp"
#include "core/testing/symlink.hpp"
#include "core/testing/temp_dir.hpp"

namespace zf::steam {
namespace {

namespace fs = std::filesystem;

// The blank after \xE0 also ends the escape, since a hex escape takes in every hex digit that
// follows it.
constexpr std::string_view kJpeg = "\xFF\xD8\xFF\xE0 jpeg";
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n png";

// A Steam root with a login account (1) and the two picture folders, written
// in a few verbs.
class CoverIndexTest : public ::testing::Test {
 protected:
  // One level below dir_, so that tests can put files beside the Steam root, outside both picture
  // folders.
  fs::path root() const { return dir_ / "Steam"; }
  fs::path cache() const { return root() / "appcache" / "librarycache"; }
  fs::path grid(std::uint32_t account = 1) const {
    return root() / "userdata" / std::to_string(account) / "config" / "grid";
  }
  void put(const fs::path& path, std::string_view bytes = kJpeg) { zf::testing::write_file(path, bytes); }
  // The arguments run from link to target, the reverse of make_symlink. A relative target is
  // resolved from the folder that holds the link, not from the working directory.
  void link(const fs::path& at, const fs::path& target) {
    fs::create_directories(at.parent_path());
    zf::testing::make_symlink(target, at);
  }
  // The file the index answers, relative to the Steam root, or "" for none.
  std::string found(std::uint32_t appid, std::optional<std::uint32_t> account = 1) const {
    // A new index per call keeps no answer from an earlier one, which lets a test ask for the same
    // appid again after changing the files.
    const auto file = CoverIndex(root(), account).find(appid);
    if (!file) return "";
    // fs::relative resolves links in both paths, so an answer that is a link shows up under its
    // target's name. The generic form has forward slashes on every system, as the expected texts
    // do.
    return fs::relative(*file, fs::canonical(root())).generic_string();
  }
  void SetUp() override { fs::create_directories(cache()); }

  zf::testing::TempDir dir_;
};

TEST_F(CoverIndexTest, TakesTheFirstPlaceThatHoldsAPicture) {
  // Each row fills some places for appid 10; the index answers the first.
  struct Case {
    std::vector<std::string> files;  // relative to the Steam root
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"userdata/1/config/grid/10p.png", "userdata/1/config/grid/10p.jpg", "appcache/librarycache/10/library_600x900.jpg"},
       "userdata/1/config/grid/10p.png"},
      {{"userdata/1/config/grid/10p.jpg", "appcache/librarycache/10/library_600x900.jpg"},
       "userdata/1/config/grid/10p.jpg"},
      // The grid's landscape and hero pictures are not covers.
      {{"userdata/1/config/grid/10.png", "userdata/1/config/grid/10_hero.jpg", "appcache/librarycache/10_header.jpg"},
       "appcache/librarycache/10_header.jpg"},
      {{"appcache/librarycache/10/library_600x900.jpg", "appcache/librarycache/10/ab12/library_600x900.jpg",
        "appcache/librarycache/10_library_600x900.jpg"},
       "appcache/librarycache/10/library_600x900.jpg"},
      {{"appcache/librarycache/10/ab12/library_600x900.jpg", "appcache/librarycache/10_library_600x900.jpg"},
       "appcache/librarycache/10/ab12/library_600x900.jpg"},
      {{"appcache/librarycache/10_library_600x900.jpg", "appcache/librarycache/10/header.jpg"},
       "appcache/librarycache/10_library_600x900.jpg"},
      {{"appcache/librarycache/10/header.jpg", "appcache/librarycache/10_header.jpg"},
       "appcache/librarycache/10/header.jpg"},
      {{"appcache/librarycache/10/cd34/header.jpg"}, "appcache/librarycache/10/cd34/header.jpg"},
      {{"appcache/librarycache/10_header.jpg"}, "appcache/librarycache/10_header.jpg"},
      // Other apps' pictures and other names do not count.
      {{"appcache/librarycache/100_library_600x900.jpg", "appcache/librarycache/10/logo.png",
        "appcache/librarycache/10_hero.jpg", "userdata/2/config/grid/10p.png"},
       ""},
  };
  for (const auto& row : cases) {
    // Rows share appid 10, so files left from the row before could win over the ones under test.
    fs::remove_all(root());
    SetUp();
    for (const auto& file : row.files) put(root() / file);
    EXPECT_EQ(found(10), row.expected) << row.files.front();
  }
}

TEST_F(CoverIndexTest, NewestCopyOneLevelDeeperWins) {
  put(cache() / "10" / "old" / "library_600x900.jpg");
  put(cache() / "10" / "new" / "library_600x900.jpg");
  // Backdating one file by two hours keeps the result independent of how finely the file system
  // stores times; two writes in a row might otherwise carry the same stamp.
  fs::last_write_time(cache() / "10" / "old" / "library_600x900.jpg", fs::file_time_type::clock::now() - std::chrono::hours(2));
  EXPECT_EQ(found(10), "appcache/librarycache/10/new/library_600x900.jpg");
}

TEST_F(CoverIndexTest, GridFolderIsTheChosenAccounts) {
  put(grid(1) / "10p.png");
  put(grid(2) / "20p.png");
  EXPECT_EQ(found(10, 1), "userdata/1/config/grid/10p.png");
  // App 20 has a picture only in the grid of account 2, so asking as account 1 must miss rather
  // than search other accounts.
  EXPECT_EQ(found(20, 1), "");
  EXPECT_EQ(found(20, 2), "userdata/2/config/grid/20p.png");
  EXPECT_EQ(found(10, std::nullopt), "");
}

TEST_F(CoverIndexTest, ProcessIndexUsesTheLoginAccount) {
  // Must be written before the first cover_index call for this root, because the account is chosen
  // when the index is created. The user key is the base number plus 7, which has to lead to the
  // grid folder of account 7.
  zf::testing::write_file(root() / "config" / "loginusers.vdf",
                          fmt::format("\"users\" {{ \"{}\" {{ \"AutoLogin\" \"1\" \"timestamp\" \"5\" }} }}\n",
                                      76561197960265728ull + 7));
  put(grid(7) / "10p.png");
  const auto file = cover_index(root())->find(10);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename(), "10p.png");
  refresh_cover_index(root());
}

TEST_F(CoverIndexTest, ProcessIndexFollowsTheAskedAccount) {
  zf::testing::write_file(root() / "config" / "loginusers.vdf",
                          fmt::format("\"users\" {{ \"{}\" {{ \"AutoLogin\" \"1\" \"timestamp\" \"5\" }} }}\n",
                                      76561197960265728ull + 7));
  put(grid(7) / "10p.png");
  put(grid(8) / "10p.jpg");
  // Each step asks for an account; the kept index is rebuilt only when the
  // account differs from the one it was built for.
  const std::pair<std::optional<std::uint32_t>, const char*> steps[] = {
      {std::nullopt, "10p.png"}, {8, "10p.jpg"}, {8, "10p.jpg"}, {7, "10p.png"}, {std::nullopt, "10p.png"}, {9, ""}};
  std::shared_ptr<const CoverIndex> previous;
  std::optional<std::uint32_t> previous_account = 0;
  for (const auto& [account, expected] : steps) {
    const auto index = cover_index(root(), account);
    const auto file = index->find(10);
    EXPECT_EQ(file ? file->filename().string() : "", expected) << account.value_or(0);
    if (account == previous_account) EXPECT_EQ(index, previous) << account.value_or(0);
    else EXPECT_NE(index, previous) << account.value_or(0);
    previous = index;
    previous_account = account;
  }
  refresh_cover_index(root());
}

TEST_F(CoverIndexTest, RefusesPathsThatLeaveTheFolders) {
  if (!zf::testing::can_make_symlinks(dir_.path())) GTEST_SKIP() << zf::testing::kNoSymlinks;
  put(dir_ / "outside" / "secret.jpg");
  put(cache() / "shared" / "art.jpg");
  // A link whose target climbs out with "..".
  link(cache() / "10" / "library_600x900.jpg", "../../../../outside/secret.jpg");
  // The same through an absolute target, a linked app folder and a linked
  // grid file.
  link(cache() / "20_library_600x900.jpg", dir_ / "outside" / "secret.jpg");
  link(cache() / "30", dir_ / "outside");
  // Gives the linked folder 30 a file with the very name the index looks for, so that only its
  // real path can be the reason for the refusal.
  fs::rename(dir_ / "outside" / "secret.jpg", dir_ / "outside" / "library_600x900.jpg");
  // Puts the target of the other links back after the rename; a dangling link would be refused for
  // a different reason.
  put(dir_ / "outside" / "secret.jpg");
  // Five steps up from Steam/userdata/1/config/grid pass config, 1, userdata and Steam and end in
  // dir_, so the link does reach the outside file.
  link(grid() / "40p.png", "../../../../../outside/secret.jpg");
  // A link that stays inside is fine, and a refused place falls through to
  // the next one.
  link(cache() / "50_library_600x900.jpg", "shared/art.jpg");
  put(cache() / "10_header.jpg");

  EXPECT_EQ(found(10), "appcache/librarycache/10_header.jpg");
  EXPECT_EQ(found(20), "");
  EXPECT_EQ(found(30), "");
  EXPECT_EQ(found(40), "");
  EXPECT_EQ(found(50), "appcache/librarycache/shared/art.jpg");
}

TEST_F(CoverIndexTest, LinkedFoldersAreJudgedByTheirRealPaths) {
  if (!zf::testing::can_make_symlinks(dir_.path())) GTEST_SKIP() << zf::testing::kNoSymlinks;
  // A library cache moved elsewhere and linked back is still the cache.
  put(dir_ / "elsewhere" / "10_library_600x900.jpg");
  // SetUp has already made a real folder here, and a link cannot be created over an existing name.
  fs::remove_all(cache());
  link(cache(), dir_ / "elsewhere");
  // Compared in full, without found, because the real file is not below the Steam root.
  EXPECT_EQ(CoverIndex(root(), 1).find(10), fs::canonical(dir_ / "elsewhere" / "10_library_600x900.jpg"));
}

TEST_F(CoverIndexTest, AnswersOnlyRegularFiles) {
  // A folder carrying the picture's name: existing under the right name is not enough.
  fs::create_directories(cache() / "10" / "library_600x900.jpg");
  // Where the system has FIFOs inside folders, and links.
  zf::testing::make_named_pipe(cache() / "20_library_600x900.jpg");
  link(cache() / "30_library_600x900.jpg", "missing.jpg");
  EXPECT_EQ(found(10), "");
  EXPECT_EQ(found(20), "");
  EXPECT_EQ(found(30), "");
}

TEST_F(CoverIndexTest, RemembersAnswersUntilRefreshed) {
  const auto first = cover_index(root());
  EXPECT_EQ(first->find(10), std::nullopt);
  put(cache() / "10_header.jpg");
  EXPECT_EQ(cover_index(root())->find(10), std::nullopt);
  // Holding first keeps the old index alive, so equal pointers prove that the same object was
  // handed out again.
  EXPECT_EQ(cover_index(root()), first);
  refresh_cover_index(root());
  EXPECT_NE(cover_index(root())->find(10), std::nullopt);
  refresh_cover_index(root());
}

TEST_F(CoverIndexTest, WithoutFoldersNothingIsFound) {
  fs::remove_all(root());
  // The miss makes found return before fs::canonical, which would throw for a root that no longer
  // exists.
  EXPECT_EQ(found(10), "");
}

// The limits are the largest 32-bit value, 4294967295, and the number after it. Percent escapes
// are not decoded, so "%31" is refused although it stands for "1" in a URL.
TEST(CoverAppid, AcceptsOnlyPlainDecimalIds) {
  const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
      {"10", 10},      {"1", 1},          {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
      {"0", std::nullopt},  {"010", std::nullopt}, {"", std::nullopt},          {"abc", std::nullopt},
      {"10a", std::nullopt}, {"-1", std::nullopt},  {"+1", std::nullopt},         {"1.0", std::nullopt},
      {"..", std::nullopt},  {"../10", std::nullopt}, {"10/..", std::nullopt},    {" 10", std::nullopt},
      {"99999999999", std::nullopt}, {"%31", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_cover_appid(text), expected) << text;
}

// The WebP row states its length of 16 because a view made from a plain literal would end at the
// first zero byte.
TEST(CoverPictureType, KnowsTheUsualFormats) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {kJpeg, "image/jpeg"},
      {kPng, "image/png"},
      {std::string_view("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"GIF89a...", "image/gif"},
      {"RIFF\0\0\0\0WAVE", std::nullopt},
      {"<svg xmlns=", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(picture_content_type(bytes), expected);
}

TEST_F(CoverIndexTest, ReadsPicturesWithAnEtagThatFollowsTheFile) {
  put(cache() / "a.jpg", kJpeg);
  put(cache() / "b.txt", "not a picture");
  const auto picture = read_cover_picture(cache() / "a.jpg");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bytes, kJpeg);
  EXPECT_EQ(picture->content_type, "image/jpeg");
  // The JPEG sample has 9 bytes and the PNG sample 12, so the size alone changes the etag even if
  // both writes get the same time. The name stays a.jpg, which shows that the type comes from the
  // bytes.
  put(cache() / "a.jpg", kPng);
  const auto changed = read_cover_picture(cache() / "a.jpg");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->content_type, "image/png");
  EXPECT_NE(changed->etag, picture->etag);
  EXPECT_FALSE(read_cover_picture(cache() / "b.txt"));
  EXPECT_FALSE(read_cover_picture(cache() / "gone.jpg"));
}

}  // namespace
}  // namespace zf::steam
