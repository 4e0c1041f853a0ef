// Launcher and export files far beyond what any real launcher writes: each
// reader must stay within its bounds (file count, byte budget), give its
// usual answer or file line, and use memory and time in proportion to the
// input. The big inputs are generated at test time; time and peak memory are
// printed so runs can be compared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/platforms/epic_manifests.hpp"
#include "core/platforms/export_import.hpp"
#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using ::testing::HasSubstr;
using testing::ScopedEnv;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMebibyte = 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// A kibibyte figure from /proc/self/status ("VmHWM", "VmRSS"); 0 when absent.
std::uint64_t status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1));
  }
  return 0;
}

// Peak resident memory of the work between construction and peak_bytes(): the
// kernel's high-water mark is reset to the current size first.
class PeakMemory {
 public:
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_kib_ = status_kib("VmRSS");
  }
  std::uint64_t growth_bytes() const {
    const std::uint64_t peak = status_kib("VmHWM");
    return peak > start_kib_ ? (peak - start_kib_) * 1024 : 0;
  }

 private:
  std::uint64_t start_kib_ = 0;
};

void print_figure(const std::string& what, std::uint64_t bytes, Clock::duration elapsed, std::uint64_t memory = 0) {
  std::cout << fmt::format("[ hostile  ] {}: {} bytes in {} ms", what, bytes,
                           std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  if (memory != 0) std::cout << fmt::format(", peak memory +{} MiB", memory / kMebibyte);
  std::cout << "\n";
}

// ---- Export files ---------------------------------------------------------

// An Epic export of about `target` bytes: entries with the three members the
// reader takes and a long member it ignores, as exporters add descriptions.
std::string epic_export_of(std::uint64_t target, std::size_t& entries) {
  std::string text = R"({"source":"epic-library-service","games":[)";
  text.reserve(target + 1024);
  const std::string description(400, 'd');
  entries = 0;
  while (text.size() < target) {
    if (entries != 0) text += ',';
    text += fmt::format(R"({{"namespace":"ns{0}","catalogItemId":"item{0}","name":"Game {0}","description":"{1}"}})",
                        entries, description);
    ++entries;
  }
  text += "]}";
  return text;
}

TEST(HostileExport, TwoHundredMegabyteExportIsReadInProportionateMemory) {
  TempDir dir;
  std::size_t entries = 0;
  std::uint64_t size = 0;
  std::filesystem::path path;
  {
    const std::string text = epic_export_of(200 * 1000 * 1000, entries);
    size = text.size();
    path = dir.write("big-epic-library.json", text);
  }
  const PeakMemory memory;
  const auto started = Clock::now();
  const ImportOutcome outcome = import_export_files({path.string()});
  const auto elapsed = Clock::now() - started;
  const std::uint64_t growth = memory.growth_bytes();
  print_figure("import_export_files 200 MB export", size, elapsed, growth);

  ASSERT_EQ(outcome.games.size(), entries);
  EXPECT_EQ(outcome.skipped, 0u);
  EXPECT_EQ(outcome.games.back().source_id, fmt::format("ns{0}:item{0}", entries - 1));
  ASSERT_EQ(outcome.file_lines.size(), 1u);
  EXPECT_EQ(outcome.file_lines[0], fmt::format("big-epic-library.json：{} 条", entries));
  // The text, its parsed tree and the entries taken from it: a few times the
  // file, never more. The address sanitizer's allocator pads and quarantines
  // every block, so its figure says nothing about ours.
  if (!kUnderAddressSanitizer) {
    EXPECT_LT(growth, 4 * size);
  }
}

struct NestingCase {
  const char* name;
  std::string text;
  std::string line;  // the file line expected, after "deep-epic-library.json："
};

class DeepExportTest : public ::testing::TestWithParam<NestingCase> {};

std::string nested(std::size_t depth, bool closed) {
  std::string text(depth, '[');
  if (closed) text.append(depth, ']');
  return text;
}

TEST_P(DeepExportTest, MillionNestedArraysGiveAFileLine) {
  const auto& param = GetParam();
  TempDir dir;
  const auto path = dir.write("deep-epic-library.json", param.text);
  const auto started = Clock::now();
  const ImportOutcome outcome = import_export_files({path.string()});
  print_figure(std::string("import_export_files ") + param.name, param.text.size(), Clock::now() - started);
  EXPECT_TRUE(outcome.games.empty());
  ASSERT_EQ(outcome.file_lines.size(), 1u);
  EXPECT_THAT(outcome.file_lines[0], HasSubstr(param.line));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DeepExportTest,
    ::testing::Values(
        NestingCase{"closed million nested arrays as games",
                    R"({"source":"epic-library-service","games":[)" + nested(1'000'000, true) + "]}", "0 条"},
        NestingCase{"unclosed million nested arrays", nested(1'000'000, false), "deep-epic-library.json："},
        NestingCase{"million nested objects",
                    [] {
                      std::string text;
                      for (int level = 0; level < 1'000'000; ++level) text += R"({"a":)";
                      text += "1";
                      text.append(1'000'000, '}');
                      return text;
                    }(),
                    "没有 games 数组"}),
    [](const ::testing::TestParamInfo<NestingCase>& info) {
      std::string name;
      for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// ---- Launcher folders of 10,000 files ------------------------------------

constexpr int kManyFiles = 10'000;

std::string legendary_metadata(int index) {
  return fmt::format(R"({{"app_name":"app{:05}","title":"Game {}"}})", index, index);
}

TEST(HostileLegendary, TenThousandFilesStopAtTheFileLimit) {
  TempDir dir;
  const auto folder = dir.path() / "metadata";
  for (int index = 0; index < kManyFiles; ++index) {
    dir.write(fmt::format("metadata/{:05}.json", index), legendary_metadata(index));
  }
  const auto started = Clock::now();
  const SourceBatch batch = read_legendary_folder(folder);
  print_figure("read_legendary_folder 10,000 files", kManyFiles, Clock::now() - started);
  ASSERT_EQ(batch.games.size(), kLegendaryFileLimit);
  EXPECT_EQ(batch.games.front().source_id, "app00000");
  EXPECT_EQ(batch.games.back().source_id, fmt::format("app{:05}", kLegendaryFileLimit - 1));
  EXPECT_THAT(batch.note, HasSubstr(fmt::format("读到 {} 个游戏", kLegendaryFileLimit)));
}

TEST(HostileEpic, TenThousandManifestsStopAtTheEntryLimit) {
  TempDir dir;
  for (int index = 0; index < kManyFiles; ++index) {
    dir.write(fmt::format("Epic/EpicGamesLauncher/Data/Manifests/{:05}.item", index),
              fmt::format(R"({{"AppName":"app{0}","CatalogNamespace":"ns{0}","CatalogItemId":"item{0}",)"
                          R"("DisplayName":"Game {0}"}})",
                          index));
  }
  const ScopedEnv program_data("ProgramData", dir.path().string());
  const auto started = Clock::now();
  const SourceBatch batch = read_epic_manifests();
  print_figure("read_epic_manifests 10,000 files", kManyFiles, Clock::now() - started);
  EXPECT_EQ(batch.games.size(), kEpicManifestEntryLimit);
}

}  // namespace
}  // namespace zf::platforms
