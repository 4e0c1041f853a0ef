// Black-box tests of `zenfold invoke`: exit status, standard output and
// standard error as a script sees them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// status is the exit code, or -1 when the program did not exit by itself.
struct Run {
  int status;
  std::string out;
  std::string err;
};

// Wraps text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

Run run(const std::string& env, const std::string& arguments) {
  const auto dir = fs::temp_directory_path() / ("zf-cli-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto err_file = dir / "stderr";
  // The settings file is looked for under XDG_CONFIG_HOME: a folder of the
  // test's own, never the user's.
  const std::string command = "env -u STEAM_ROOT -u STEAM_PATH HOME=" + quote(dir.string()) +
                              " XDG_CONFIG_HOME=" + quote((dir / "config").string()) + " " + env + " " +
                              quote(std::string(ZF_BIN_DIR) + "/zenfold") + " " + arguments + " 2>" +
                              quote(err_file.string());
  Run result{};
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_file);
  result.err.assign(std::istreambuf_iterator<char>(err), {});
  return result;
}

TEST(InvokeCli, ExitStatusFollowsTheKindOfAnswer) {
  auto ok = run("", "invoke core_info");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "{\"version\":\"0.1.0\",\"stage\":\"S1\"}\n");

  auto error = run("", "invoke steam_root");
  EXPECT_EQ(error.status, 1);
  EXPECT_EQ(error.out,
            "{\"code\":\"steam_root_not_found\",\"detail\":\"未找到 Steam：常见的安装位置都没有 Steam 的文件。"
            "可以选择 Steam 文件夹，或打开演示库。\"}\n");

  auto rejected = run("", "invoke game_badges '{\"appid\":-1}'");
  EXPECT_EQ(rejected.status, 2);
  EXPECT_EQ(rejected.out, "invalid args `appid` for command `game_badges`: invalid value: integer `-1`, expected u32\n");

  auto unknown = run("", "invoke Library");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "Command Library not found\n");
}

TEST(InvokeCli, ArgumentsMustBeAJsonObject) {
  // An array, bare text, a JSON string and a truncated object, each quoted to reach the program as
  // one argument.
  for (const char* args : {"'[1]'", "'not json'", "'\"x\"'", "'{\"a\":'"}) {
    auto result = run("", std::string("invoke core_info ") + args);
    EXPECT_EQ(result.status, 64) << args;
    EXPECT_TRUE(result.out.empty()) << args;
    EXPECT_FALSE(result.err.empty()) << args;
  }
}

TEST(InvokeCli, ArgumentsNestedTooDeepAreARejection) {
  // A command line argument holds at most 128 KiB: 120,000 levels, twice
  // what once ended the process. 65 levels are one too many.
  for (const std::size_t depth : {std::size_t{64}, std::size_t{120'000}}) {
    const std::string args = "'{\"ids\":" + std::string(depth, '[') + "'";
    auto result = run("", "invoke steam_names " + args);
    EXPECT_EQ(result.status, 2) << depth;
    EXPECT_EQ(result.out, "invalid args `ids` for command `steam_names`: nested deeper than 64 levels\n") << depth;
  }
  // 64 levels are read (and then decoded as usual).
  const std::string nested = std::string(62, '[') + std::string(62, ']');
  auto taken = run("", "invoke steam_names '{\"ids\":[" + nested + "]}'");
  EXPECT_EQ(taken.status, 2);
  EXPECT_EQ(taken.out.find("nested deeper"), std::string::npos) << taken.out;
}

TEST(InvokeCli, FindsARootLaidOutWithMarkerFiles) {
  const auto root = fs::temp_directory_path() / ("zf-cli-root-" + std::to_string(::getpid()));
  fs::create_directories(root / "config");
  std::ofstream(root / "config/loginusers.vdf") << "\"users\" {}";
  fs::create_directories(root / "userdata");
  // The root is given with a trailing slash, and the expected path has none.
  auto result = run("STEAM_ROOT=" + quote(root.string() + "/"), "invoke steam_root");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "{\"path\":\"" + root.string() +
                            "\",\"source\":\"env\",\"markers\":{\"score\":5,\"markers\":[\"loginusers.vdf\",\"userdata/\"]}}\n");
  fs::remove_all(root);
}

TEST(InvokeCli, AnUnloadableTlsLibraryFailsTheRequestsNotTheProgram) {
  // A libssl.so.3 that cannot be loaded, first on the library path.
  const auto dir = fs::temp_directory_path() / ("zf-cli-tls-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  { std::ofstream broken(dir / "libssl.so.3"); }
  const std::string steam_root = ZF_SOURCE_DIR "/desktop/tests/webdriver/testdata/steam_root";
  const auto answer = run("LD_LIBRARY_PATH=" + quote(dir.string()) + " STEAM_ROOT=" + quote(steam_root),
                          "invoke platforms '{\"gogUsername\":\"someone\"}'");
  fs::remove_all(dir);
  EXPECT_EQ(answer.status, 0) << answer.err;
  EXPECT_TRUE(answer.out.starts_with("[{")) << answer.out.substr(0, 200);
  EXPECT_NE(answer.err.find("zenfold: 网络请求不可用：无法加载 libcurl.so.4"), std::string::npos) << answer.err;
  // The command's own note names the cause.
  EXPECT_NE(answer.err.find("GOG：这次没有取到，稍后点「重新拉取」再试。（GET https://www.gog.com/u/someone/games/stats"),
            std::string::npos)
      << answer.err;
  EXPECT_NE(answer.err.find("libssl.so.3"), std::string::npos) << answer.err;
}

TEST(InvokeCli, VersionAndHelp) {
  auto version = run("", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Zenfold 0.1.0-unstable.3\n");
  auto help = run("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("invoke NAME [ARGS]"), std::string::npos);
}

}  // namespace
