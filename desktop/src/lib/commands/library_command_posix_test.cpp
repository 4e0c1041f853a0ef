// The library's answer is written in pieces: straight to standard output by
// `zenfold invoke library`, joined into the reply's text for the fronts that
// take it whole (the window, the loopback server). All three give one text.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/steam/library.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's duration.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (before_) {
      ::setenv(name_, before_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

struct Answer {
  CommandReply reply{ReplyKind::Rejection, {}};
  std::string pieces;  // what went to write_answer
  std::size_t piece_count = 0;
};

Answer dispatch_library(bool in_pieces) {
  Answer answer;
  DispatchEnvironment env;
  if (in_pieces) {
    env.write_answer = [&answer](std::string_view piece) {
      answer.pieces += piece;
      ++answer.piece_count;
    };
  }
  const auto keep = [&answer](CommandReply reply) { answer.reply = std::move(reply); };
  EXPECT_TRUE(dispatch_command("library", Json::object(), keep, env));
  return answer;
}

TEST(LibraryCommand, PiecesToStandardOutputAndTheWholeTextAreTheSame) {
  zf::testing::TempDir dir;
  zf::testing::MachineShape shape;
  shape.apps = 3000;
  shape.licences = 200;
  shape.licensed_apps = 2000;
  const auto paths = zf::testing::generate_steam_machine(dir / "machine", shape);
  fs::create_directories(dir / "home");
  const ScopedVariable steam_root("STEAM_ROOT", paths.root.string());
  const ScopedVariable home("HOME", (dir / "home").string());
  const ScopedVariable config("XDG_CONFIG_HOME", (dir / "config").string());

  const Answer whole = dispatch_library(false);
  ASSERT_EQ(whole.reply.kind, ReplyKind::Success) << whole.reply.text;
  EXPECT_FALSE(whole.reply.written);
  EXPECT_EQ(whole.reply.text, steam::games_json_text(steam::scan_library(paths.root).games));

  const Answer pieces = dispatch_library(true);
  ASSERT_EQ(pieces.reply.kind, ReplyKind::Success);
  EXPECT_TRUE(pieces.reply.written);
  EXPECT_EQ(pieces.reply.text, "");
  EXPECT_GT(pieces.piece_count, 2u);
  EXPECT_EQ(pieces.pieces, whole.reply.text);

  const fs::path out = dir / "out.json";
  const std::string command =
      fmt::format("'{}' invoke library > '{}' 2>/dev/null", (fs::path(ZF_BIN_DIR) / "zenfold").string(), out.string());
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(out);
  std::ostringstream printed;
  printed << in.rdbuf();
  EXPECT_EQ(printed.str(), whole.reply.text + "\n");
}

}  // namespace
}  // namespace zf
