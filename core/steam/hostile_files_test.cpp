// Files no Steam client would write, made as large or as deep as a hostile or
// broken disk could make them. Each reader must answer within its rules (a
// KeyValues error, an empty or partial map, a dropped record), without a
// crash or an out-of-bounds read, in time linear in the input. The big inputs
// are generated at test time; the time and size of each are printed so runs
// can be compared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/steam/appinfo.hpp"
#include "core/steam/binary_kv.hpp"
#include "core/steam/collections.hpp"
#include "core/steam/library.hpp"
#include "core/steam/vdf.hpp"
#include "core/testing/appinfo_writer.hpp"
#include "core/testing/binary_kv_writer.hpp"
#include "core/testing/temp_dir.hpp"

namespace zf::steam {
namespace {

using namespace zf::testing;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kHundredMegabytes = 100u * 1000u * 1000u;

// Runs `work` and prints how long it took, tagged with the input's size.
template <typename Work>
auto timed(const std::string& what, std::size_t bytes, Work&& work) {
  const auto started = Clock::now();
  auto result = work();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  std::cout << fmt::format("[ hostile  ] {}: {} bytes in {} ms\n", what, bytes, elapsed.count());
  return result;
}

// A copy of `bytes` in a buffer of exactly that size, so that a read one byte
// past the end leaves the allocation (and the address sanitizer sees it).
class ExactBuffer {
 public:
  explicit ExactBuffer(std::string_view bytes) : size_(bytes.size()), data_(new char[bytes.size()]) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

// The number of sections nested below `top` along its deepest path.
std::size_t bin_kv_depth(const BinKvSection& top) {
  std::size_t deepest = 0;
  std::vector<std::pair<const BinKvSection*, std::size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    const auto [section, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    for (const auto& node : *section) {
      if (const auto* child = node.section()) stack.emplace_back(child, depth + 1);
    }
  }
  return deepest;
}

// `depth` nested sections as raw binary KeyValues bytes, `innermost` inside
// the deepest; `key` is the bytes of one key (a NUL-terminated text, or a
// 4-byte string-table index). Written directly because a tree of this depth
// is slow to build and copy.
std::string raw_nested_sections(std::size_t depth, std::string_view key, std::string_view innermost, bool closed) {
  std::string bytes;
  bytes.reserve(depth * (key.size() + 2) + innermost.size());
  for (std::size_t level = 0; level < depth; ++level) {
    bytes += '\0';
    bytes += key;
  }
  bytes += innermost;
  if (closed) bytes.append(depth, '\x08');
  return bytes;
}

// ---- Text KeyValues -------------------------------------------------------

struct OneLineCase {
  const char* name;
  std::string prefix;
  char fill;
  std::string suffix;
  bool parses;
  std::string_view message;  // when it does not parse
};

class OneLineTextTest : public ::testing::TestWithParam<OneLineCase> {};

TEST_P(OneLineTextTest, HundredMegabytesOnOneLineAreReadToTheEnd) {
  const auto& param = GetParam();
  std::string text = param.prefix;
  text.append(kHundredMegabytes - param.prefix.size() - param.suffix.size(), param.fill);
  text += param.suffix;
  ASSERT_EQ(text.size(), kHundredMegabytes);
  const auto parsed = timed(std::string("parse_kv ") + param.name, text.size(), [&] { return parse_kv(text); });
  if (param.parses) {
    ASSERT_TRUE(parsed) << parsed.error().message;
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_EQ(kv_str(&(*parsed)[0].value)->size(), kHundredMegabytes - param.prefix.size() - param.suffix.size());
  } else {
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, param.message);
    EXPECT_LE(parsed.error().offset, text.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OneLineTextTest,
    ::testing::Values(OneLineCase{"QuotedValue", "\"key\" \"", 'v', "\"", true, {}},
                      OneLineCase{"UnclosedQuote", "\"key\" \"", 'v', "", false, kKvUnclosedString},
                      OneLineCase{"OneBareToken", "", 'x', "", false, kKvEndOfInput},
                      OneLineCase{"Blanks", "", ' ', "", false, kKvEndOfInput}),
    [](const ::testing::TestParamInfo<OneLineCase>& info) { return std::string(info.param.name); });

TEST(HostileManifest, HundredMegabyteManifestIsSkippedAndTheOtherAppIsRead) {
  TempDir dir;
  const auto root = dir / "Steam";
  const auto library_list = fmt::format(
      "\"libraryfolders\"\n{{\n\t\"0\"\n\t{{\n\t\t\"path\"\t\t\"{}\"\n\t\t\"apps\"\n\t\t{{\n"
      "\t\t\t\"10\"\t\t\"1\"\n\t\t\t\"20\"\t\t\"1\"\n\t\t}}\n\t}}\n}}\n",
      root.generic_string());
  write_file(root / "steamapps" / "libraryfolders.vdf", library_list);
  write_file(root / "steamapps" / "appmanifest_20.acf",
             "\"AppState\"\n{\n\t\"appid\"\t\t\"20\"\n\t\"name\"\t\t\"Twenty\"\n\t\"installdir\"\t\t\"Twenty\"\n}\n");
  {
    // One line: an opening that never ends, as a truncated or corrupted copy
    // might look.
    std::string huge = "\"AppState\" { \"appid\" \"10\" \"name\" \"";
    huge.append(kHundredMegabytes - huge.size(), 'n');
    write_file(root / "steamapps" / "appmanifest_10.acf", huge);
  }
  const auto scan = timed("scan_library with a 100 MB manifest", kHundredMegabytes, [&] { return scan_library(root); });
  ASSERT_EQ(scan.games.size(), 1u);
  EXPECT_EQ(scan.games[0].appid, 20u);
  EXPECT_EQ(scan.games[0].name, "Twenty");
}

// ---- Binary app-information cache -----------------------------------------

class AppInfoSweepTest : public ::testing::Test {
 protected:
  AppInfoSweepTest() {
    file_.records.push_back(simple_app(10, "Ten", "game"));
    file_.records.push_back(simple_app(20, "Twenty", "game", "二十"));
    file_.records.push_back(simple_app(30, "Thirty", "tool"));
    bytes_ = write_app_info(file_);
    original_ = parse_app_info(bytes_);
  }

  // Parses `bytes` from an exact-size buffer and checks that whatever comes
  // out is a subset of the undamaged reading: damage may drop records, or
  // texts whose key was cut off the end of the string table, but never
  // invents or alters one.
  void expect_subset(std::string_view bytes, const std::string& label) const {
    const ExactBuffer buffer(bytes);
    const auto map = parse_app_info(buffer.view());
    EXPECT_LE(map.size(), original_.size()) << label;
    for (const auto& [appid, entry] : map) {
      ASSERT_EQ(original_.count(appid), 1u) << label << ": invented appid " << appid;
      const AppInfoEntry whole = original_.at(appid);
      EXPECT_TRUE(!entry.name || entry.name == whole.name) << label << ": name " << *entry.name;
      EXPECT_TRUE(!entry.name_zh || entry.name_zh == whole.name_zh) << label << ": name_zh " << *entry.name_zh;
      EXPECT_TRUE(!entry.app_type || entry.app_type == whole.app_type) << label << ": type " << *entry.app_type;
    }
  }

  // Offsets of each record's size field in the written file.
  std::vector<std::size_t> size_field_offsets() const {
    std::vector<std::size_t> offsets;
    std::size_t at = 16;
    for (std::size_t index = 0; index < file_.records.size(); ++index) {
      std::uint32_t size = 0;
      std::memcpy(&size, bytes_.data() + at + 4, 4);
      offsets.push_back(at + 4);
      at += 8 + size;
    }
    return offsets;
  }

  std::uint64_t table_offset() const {
    std::uint64_t offset = 0;
    std::memcpy(&offset, bytes_.data() + 8, 8);
    return offset;
  }

  AppInfoFile file_;
  std::string bytes_;
  AppInfoMap original_;
};

TEST_F(AppInfoSweepTest, UndamagedFileGivesEveryRecord) { EXPECT_EQ(original_.size(), 3u); }

TEST_F(AppInfoSweepTest, StringTableOffsetPointingAnywhere) {
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t offset = 0; offset <= bytes_.size() + 8; ++offset) offsets.push_back(offset);
  for (const std::uint64_t far : {std::uint64_t{0xFFFFFFFF}, std::uint64_t{0x100000000}, std::uint64_t{1} << 63,
                                  UINT64_MAX - 68, UINT64_MAX - 8, UINT64_MAX})
    offsets.push_back(far);
  for (const std::uint64_t offset : offsets) {
    std::string damaged = bytes_;
    std::memcpy(damaged.data() + 8, &offset, 8);
    expect_subset(damaged, fmt::format("string table offset {}", offset));
  }
}

TEST_F(AppInfoSweepTest, RecordSizesPointingAnywhere) {
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t size = 0; size <= bytes_.size() + 8; ++size) sizes.push_back(size);
  for (const std::uint32_t far : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) sizes.push_back(far);
  const auto fields = size_field_offsets();
  for (std::size_t record = 0; record < fields.size(); ++record) {
    for (const std::uint32_t size : sizes) {
      std::string damaged = bytes_;
      std::memcpy(damaged.data() + fields[record], &size, 4);
      expect_subset(damaged, fmt::format("record {} size {}", record, size));
    }
  }
}

TEST_F(AppInfoSweepTest, StringCountsThatDoNotMatchGiveNothing) {
  for (const std::uint32_t count : {0u, 1u, 5u, 7u, 0xFFFFFFFFu}) {
    AppInfoFile damaged = file_;
    damaged.string_count_override = count;
    const std::string bytes = write_app_info(damaged);
    std::uint32_t written = 0;
    std::memcpy(&written, bytes.data() + table_offset(), 4);
    if (count == written) continue;
    EXPECT_TRUE(parse_app_info(ExactBuffer(bytes).view()).empty()) << count;
  }
}

TEST(HostileAppInfo, TenThousandNestedSectionsAreSkippedOver) {
  // "deep" comes first in the string table, so its index is 0.
  AppInfoFile file;
  file.strings = {"deep", "common", "name", "type"};
  const std::string hidden_name = std::string("\x01") + std::string("\x02\0\0\0", 4) + "Hidden" + '\0';
  file.records.push_back(app_record(
      10, {kv_section("common", {kv_raw(raw_nested_sections(10'000, std::string(4, '\0'), hidden_name, true)),
                                 kv_string("name", "Ten"), kv_string("type", "game")})}));
  const std::string bytes = write_app_info(file);
  const ExactBuffer buffer(bytes);
  const auto map = timed("parse_app_info 10,000 nested sections", bytes.size(),
                         [&] { return parse_app_info(buffer.view()); });
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(10).name, "Ten");
  EXPECT_EQ(map.at(10).app_type, "game");
}

// ---- Binary KeyValues -----------------------------------------------------

TEST(HostileBinaryKv, TenThousandNestedSectionsStopAtTheDepthLimit) {
  const std::string bytes = raw_nested_sections(10'000, std::string("s\0", 2), std::string("\x01" "deepest\0" "x\0", 11), true);
  const ExactBuffer buffer(bytes);
  const auto parsed = timed("parse_binary_kv 10,000 nested sections", bytes.size(),
                            [&] { return parse_binary_kv(buffer.view()); });
  ASSERT_TRUE(parsed) << parsed.error().detail;
  const std::size_t depth = bin_kv_depth(*parsed);
  EXPECT_LE(depth, kBinKvMaxDepth);
  EXPECT_GE(depth, kBinKvMaxDepth - 2);
}

TEST(HostileBinaryKv, TenThousandUnclosedSectionsKeepWhatWasRead) {
  const std::string bytes = raw_nested_sections(10'000, std::string("s\0", 2), std::string("\x01" "first\0" "1\0", 9), false);
  const auto parsed = parse_binary_kv(ExactBuffer(bytes).view());
  ASSERT_TRUE(parsed) << parsed.error().detail;
  EXPECT_LE(bin_kv_depth(*parsed), kBinKvMaxDepth);
}

// ---- A userdata folder of 1,000 accounts ----------------------------------

constexpr int kAccounts = 1000;

std::string collection_file(int account) {
  const std::string value =
      fmt::format(R"({{"id":"uc-{0}","name":"Account {0}","added":[{1},{2}],"removed":[]}})", account,
                  account + 10, account + 20);
  Json record = Json::object();
  record["key"] = fmt::format("user-collections.uc-{}", account);
  record["timestamp"] = 1700000000 + account;
  record["value"] = value;
  Json file = Json::array();
  file.push_back(Json::array({record["key"], record}));
  return file.dump();
}

TEST(HostileUserdata, ThousandAccountsChooseTheLastWritten) {
  TempDir dir;
  const auto root = dir / "Steam";
  const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  constexpr int kNewest = 617;
  std::string users = "\"users\"\n{\n";
  for (int account = 1; account <= kAccounts; ++account) {
    const auto folder = root / "userdata" / std::to_string(account);
    write_file(folder / "config" / "cloudstorage" / "cloud-storage-namespace-1.json", collection_file(account));
    users += fmt::format("\t\"{}\"\n\t{{\n\t\t\"AccountName\"\t\t\"user{}\"\n\t\t\"Timestamp\"\t\t\"{}\"\n\t}}\n",
                         76561197960265728ull + account, account, account == kNewest ? 1800000000 : 1700000000 + account);
  }
  users += "}\n";
  write_file(root / "config" / "loginusers.vdf", users);
  // The collections files' own times decide.
  for (int account = 1; account <= kAccounts; ++account) {
    const auto stamp = account == kNewest ? base + std::chrono::hours(1) : base + std::chrono::seconds(account % 97);
    std::filesystem::last_write_time(
        root / "userdata" / std::to_string(account) / "config" / "cloudstorage" / "cloud-storage-namespace-1.json", stamp);
  }

  const auto collections = timed("read_collections 1,000 accounts", kAccounts, [&] { return read_collections(root); });
  ASSERT_TRUE(collections) << collections.error().detail;
  ASSERT_EQ(collections->size(), 1u);
  EXPECT_EQ((*collections)[0].id, fmt::format("uc-{}", kNewest));
  EXPECT_THAT((*collections)[0].appids, ::testing::ElementsAre(std::uint64_t{kNewest + 10}, std::uint64_t{kNewest + 20}));

  const auto account = timed("pick_login_account 1,000 accounts", kAccounts, [&] { return pick_login_account(root); });
  EXPECT_EQ(account, std::optional<std::uint32_t>(kNewest));
}

}  // namespace
}  // namespace zf::steam
