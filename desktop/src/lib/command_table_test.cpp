#include "desktop/src/lib/command_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/src/lib/cli.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> native_names() {
  std::vector<std::string> names;
  for (const CommandRow& row : command_table()) names.emplace_back(row.name);
  return names;
}

std::vector<std::string> read_lines(const fs::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The names of the page's command list: one entry a line, `name: command<`,
// inside `export const commands = {` ... `};`.
std::vector<std::string> page_names() {
  static const std::regex kEntry(R"(^\s+([a-z_]+): command<.*)");
  std::vector<std::string> names;
  bool inside = false;
  for (const std::string& line : read_lines(fs::path(ZF_SOURCE_DIR) / "ui/src/api/commands.ts")) {
    if (line.starts_with("export const commands = {")) {
      inside = true;
    } else if (inside && line.starts_with("}")) {
      break;
    } else if (std::smatch match; inside && std::regex_match(line, match, kEntry)) {
      names.push_back(match[1]);
    }
  }
  return names;
}

// The first column of the README's command table: the table after the
// heading "### Commands".
std::vector<std::string> readme_names() {
  static const std::regex kRow(R"(^\| `([a-z_]+)` \|.*)");
  std::vector<std::string> names;
  bool under_heading = false;
  bool in_table = false;
  for (const std::string& line : read_lines(fs::path(ZF_SOURCE_DIR) / "README.md")) {
    if (line == "### Commands") {
      under_heading = true;
    } else if (under_heading && line.starts_with("| command |")) {
      in_table = true;
    } else if (in_table && !line.starts_with("|")) {
      break;
    } else if (std::smatch match; in_table && std::regex_match(line, match, kRow)) {
      names.push_back(match[1]);
    }
  }
  return names;
}

TEST(CommandTable, NamesTheSameCommandsAsThePageAndTheReadme) {
  const std::vector<std::string> native = native_names();
  ASSERT_FALSE(native.empty());
  EXPECT_EQ(page_names(), native) << "ui/src/api/commands.ts lists other commands, or in another order";
  EXPECT_EQ(readme_names(), native) << "the README's command table lists other commands, or in another order";
}

TEST(CommandTable, EveryNameAndRouteIsOneRow) {
  std::set<std::string_view> names;
  std::set<std::string_view> paths;
  for (const CommandRow& row : command_table()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_TRUE(row.prepare) << row.name;
    EXPECT_FALSE(row.summary.empty()) << row.name;
    if (!row.route.path.empty()) {
      EXPECT_TRUE(row.route.path.starts_with("/v1/")) << row.name;
      EXPECT_TRUE(paths.insert(row.route.path).second) << row.route.path;
    }
  }
}

TEST(CommandTable, FindsRowsByTheExactName) {
  for (const CommandRow& row : command_table()) EXPECT_EQ(find_command(row.name), &row) << row.name;
  for (const char* name : {"", "Library", "library ", "core", "launch"}) EXPECT_EQ(find_command(name), nullptr) << name;
}

TEST(CommandTable, HelpListsEveryCommandWithItsLane) {
  const std::string help = usage_text();
  for (const CommandRow& row : command_table()) {
    const std::string lane = row.lane == CommandLane::Network ? "(network" : "(local";
    const auto at = help.find("  " + std::string(row.name) + " ");
    ASSERT_NE(at, std::string::npos) << row.name;
    const std::string line = help.substr(at, help.find('\n', at) - at);
    EXPECT_NE(line.find(lane), std::string::npos) << line;
    if (row.route.args_of) EXPECT_NE(line.find(std::string(row.route.path)), std::string::npos) << line;
  }
  EXPECT_EQ(help.find("/v1/launch"), std::string::npos) << "launch_game has no GET route";
}

}  // namespace
}  // namespace zf
