// The update commands end to end: a copy of the real program, started with
// "invoke", checks and installs from a local release host and replaces
// itself with a package signed by minisign during the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/nettest/scoped_env.hpp"
#include "core/util/json.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/updater/minisign.hpp"
#include "desktop/src/updater/manifest.hpp"
#include "desktop/src/updater/release_server_testing.hpp"

namespace zf {
namespace {

using updater::testing::MinisignSigner;
using updater::testing::read_whole_file;
using updater::testing::ReleaseServer;
using updater::testing::ScratchDir;

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class UpdateInvokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path built = std::filesystem::path(ZF_BIN_DIR) / "zenfold";
    ASSERT_TRUE(std::filesystem::exists(built)) << "build the zenfold program first";
    std::filesystem::copy_file(built, program());
  }

  std::filesystem::path program() const { return scratch_ / "zenfold"; }

  RunResult run(const std::string& arguments) const {
    const std::string command = quoted(program()) + " " + arguments + " 2>" + quoted(scratch_ / "stderr");
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = read_whole_file(scratch_ / "stderr");
    return result;
  }

  void publish(const std::string& file, const std::string& package) {
    Json manifest = {{"version", "0.2.0-unstable.1"},
                     {"notes", "新版本"},
                     {"platforms",
                      {{std::string(updater::current_platform_key()),
                        {{"signature", signer_.signature_base64(package)}, {"url", ReleaseServer::url_of("/pkg")}}}}}};
    server_.serve(ReleaseServer::path_of(file), 200, manifest.dump());
    server_.serve(ReleaseServer::path_of("/pkg"), 200, package);
  }

  ScratchDir scratch_;
  MinisignSigner signer_;
  ReleaseServer server_;
  nettest::ScopedEnv key_{"ZF_UPDATE_PUBKEY", signer_.public_key_base64()};
};

TEST_F(UpdateInvokeTest, ChecksAndInstallsIntoACopyOfTheProgram) {
  const std::string package = "#!/bin/sh\necho updated zenfold\n" + std::string(2000, '#') + "\n";
  publish("/unstable.json", package);

  const RunResult check = run("invoke check_update");
  ASSERT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out,
            R"({"currentVersion":"0.1.0-unstable.3","targetVersion":"0.2.0-unstable.1","releaseDate":null,)"
            R"("body":"新版本","available":true,"channel":"unstable","notice":null})"
            "\n");

  const RunResult install = run(R"(invoke install_update '{"channel":"unstable"}')");
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_NE(install.out.find(R"("available":true,"channel":"unstable")"), std::string::npos) << install.out;
  const std::string size = std::to_string(package.size());
  EXPECT_NE(install.err.find("zf-update-progress {\"downloaded\":"), std::string::npos) << install.err;
  EXPECT_TRUE(install.err.ends_with("zf-update-progress {\"downloaded\":" + size + ",\"total\":" + size +
                                    ",\"percent\":100,\"done\":true}\n"))
      << install.err;

  EXPECT_EQ(read_whole_file(program()), package);
  const RunResult updated = run("");
  EXPECT_EQ(updated.out, "updated zenfold\n");
}

TEST_F(UpdateInvokeTest, MissingStableManifestIsANoticeForCheckAndAnErrorForInstall) {
  const RunResult check = run(R"(invoke check_update '{"channel":"stable"}')");
  ASSERT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find(R"("available":false,"channel":"stable","notice":"正式版通道还没有发布清单。)"),
            std::string::npos)
      << check.out;

  const std::string before = read_whole_file(program());
  const RunResult install = run(R"(invoke install_update '{"channel":"stable"}')");
  EXPECT_EQ(install.status, 1);
  EXPECT_EQ(install.out.rfind(R"({"code":"update_check_failed","detail":)", 0), 0u) << install.out;
  EXPECT_EQ(read_whole_file(program()), before);
}

TEST_F(UpdateInvokeTest, PackageSignedByAnotherKeyLeavesTheProgramIntact) {
  const std::string package = "#!/bin/sh\necho updated zenfold\n";
  publish("/unstable.json", package);
  const MinisignSigner stranger;
  nettest::ScopedEnv other_key("ZF_UPDATE_PUBKEY", stranger.public_key_base64());
  const std::string before = read_whole_file(program());
  const RunResult install = run("invoke install_update");
  EXPECT_EQ(install.status, 1);
  EXPECT_EQ(install.out.rfind(R"({"code":"update_install_failed","detail":)", 0), 0u) << install.out;
  EXPECT_EQ(read_whole_file(program()), before);
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

TEST(UpdateConfiguration, DefaultKeyIsA152CharacterMinisignKey) {
  EXPECT_EQ(config::kUpdatePublicKey.size(), 152u);
  auto key = updater::decode_minisign_public_key(config::kUpdatePublicKey);
  EXPECT_TRUE(key) << key.error();
}

}  // namespace
}  // namespace zf
