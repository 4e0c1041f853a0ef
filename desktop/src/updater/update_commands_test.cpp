#include "desktop/src/updater/update_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "core/net/hosts.hpp"
#include "core/net/http_client.hpp"
#include "desktop/src/updater/manifest.hpp"
#include "desktop/src/updater/release_server_testing.hpp"

namespace zf::updater {
namespace {

using testing::BodyLength;
using testing::MinisignSigner;
using testing::ReleaseServer;
using testing::ScratchDir;

constexpr char kCurrentVersion[] = "0.1.0-unstable.3";
// Why the cases that install a package run only where it replaces the
// executable.
constexpr char kInstallerStarted[] =
    "on Windows the package is an installer that is started, not put in place (and no package manager owns the "
    "program); the installer is tested by installing it in a Wine prefix";

class UpdateCommandsTest : public ::testing::Test {
 protected:
  // Each signer runs the minisign program to make its keys, so the pair is made once for the suite
  // and shared. Only signer_'s public key goes into settings(); stranger_ produces well-formed
  // signatures that must not be accepted.
  static void SetUpTestSuite() {
    signer_ = new MinisignSigner();
    stranger_ = new MinisignSigner();
  }
  static void TearDownTestSuite() {
    delete signer_;
    delete stranger_;
  }

  // gtest builds a new fixture for each test, so the scratch folders, the server and the event
  // list start afresh every time.
  void SetUp() override { testing::write_whole_file(executable(), "old program"); }

  std::filesystem::path executable() const { return scratch_ / "zenfold"; }

  // The scratch package database keeps the machine's own package lists out of the result. It
  // starts empty, so no package manager owns the program unless a test writes a list.
  UpdateSettings settings() const {
    return UpdateSettings{kCurrentVersion, std::string(hosts::kUpdateEndpointBase), signer_->public_key_base64(),
                          executable(), package_database_.path()};
  }

  // A manifest on `file` offering `version` with a package at /pkg signed
  // over `signed_bytes`.
  void publish(const std::string& file, const std::string& version, const std::string& signature_base64,
               const std::string& platform = std::string(current_platform_key())) {
    Json manifest = {{"version", version},
                     {"notes", "修复若干问题"},
                     {"pub_date", "2026-12-01T08:30:00Z"},
                     {"platforms", {{platform, {{"signature", signature_base64}, {"url", ReleaseServer::url_of("/pkg")}}}}}};
    // Tests publish to the same path repeatedly and count on the latest answer replacing the
    // earlier one.
    server_.serve(ReleaseServer::path_of(file), 200, manifest.dump());
  }

  // Signs the very bytes it serves. Tests that need a mismatch call publish and serve separately.
  void publish_package(const std::string& package, BodyLength length = BodyLength::Announced) {
    publish("/unstable.json", "0.2.0-unstable.1", signer_->signature_base64(package));
    server_.serve(ReleaseServer::path_of("/pkg"), 200, package, length);
  }

  Expected<UpdateInfo, CommandError> install(const std::optional<std::string>& channel = std::nullopt) {
    // Events pile up over several calls within one test, so a test that installs twice has to
    // clear events_ before judging the second call.
    return install_update(channel, settings(), [this](const UpdateProgress& progress) { events_.push_back(progress); });
  }

  static MinisignSigner* signer_;
  static MinisignSigner* stranger_;
  ScratchDir scratch_;
  ScratchDir package_database_;
  ReleaseServer server_;
  std::vector<UpdateProgress> events_;
};
MinisignSigner* UpdateCommandsTest::signer_ = nullptr;
MinisignSigner* UpdateCommandsTest::stranger_ = nullptr;

TEST_F(UpdateCommandsTest, CheckFindsANewerRelease) {
  // The signature text comes from no signer; that is enough here because a check reads the
  // manifest without downloading the package.
  publish("/unstable.json", "0.2.0-unstable.1", "c2ln");
  auto info = check_update(std::nullopt, settings());
  ASSERT_TRUE(info) << info.error().detail;
  EXPECT_EQ(to_json_text(to_json(*info)),
            R"({"currentVersion":"0.1.0-unstable.3","targetVersion":"0.2.0-unstable.1",)"
            R"("releaseDate":"2026-12-01T08:30:00Z","body":"修复若干问题","available":true,)"
            R"("channel":"unstable","notice":null})");
  const auto requests = server_.server().requests();
  // A single request shows that the check fetched the manifest and left the package alone.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, ReleaseServer::path_of("/unstable.json"));
  EXPECT_EQ(requests[0].user_agent_headers, std::vector<std::string>{std::string(net::kUserAgent)});
}

TEST_F(UpdateCommandsTest, CheckComparesByPrecedence) {
  // unstable.10 is newer than unstable.3 although it sorts lower as text.
  for (const auto& [version, available] : std::vector<std::pair<std::string, bool>>{
           {"0.1.0-unstable.10", true}, {"0.1.0", true}, {"0.1.0-unstable.3", false},
           {"0.1.0-unstable.3+rebuild", false}, {"0.1.0-unstable.2", false}, {"0.0.9", false}}) {
    publish("/unstable.json", version, "c2ln");
    auto info = check_update("unstable", settings());
    ASSERT_TRUE(info) << version << ": " << info.error().detail;
    // "0.1.0" counts as newer because a release outranks its own pre-releases, while "+rebuild"
    // has the same precedence as the running version and so offers nothing.
    EXPECT_EQ(info->available, available) << version;
  }
}

TEST_F(UpdateCommandsTest, CheckWithNothingNewer) {
  publish("/latest.json", "0.1.0-unstable.3", "c2ln");
  // The padded, capitalised name must still select the stable channel, and an explicit channel
  // must win over the "unstable" in the current version. The offered version equals the running
  // one, so the answer is a success with null fields.
  auto info = check_update(" Stable ", settings());
  ASSERT_TRUE(info) << info.error().detail;
  EXPECT_EQ(to_json_text(to_json(*info)),
            R"({"currentVersion":"0.1.0-unstable.3","targetVersion":null,"releaseDate":null,"body":null,)"
            R"("available":false,"channel":"stable","notice":null})");
}

// A pre-release build asking the stable channel, which has an older version:
// not newer, and the answer names the channel's version.
TEST_F(UpdateCommandsTest, CheckNamesTheChannelsOlderVersion) {
  publish("/latest.json", "0.0.9", "c2ln");
  auto info = check_update("stable", settings());
  ASSERT_TRUE(info) << info.error().detail;
  EXPECT_FALSE(info->available);
  EXPECT_EQ(info->target_version, "0.0.9");
  EXPECT_EQ(info->notice, std::nullopt);
}

struct MissingCase {
  std::string channel;
  int status;  // 0: the host cannot be reached
  std::string_view notice;
};

TEST_F(UpdateCommandsTest, MissingManifestOrHostGivesNoticeForCheckAndErrorForInstall) {
  // An unreachable host is not a missing release: switching channels would
  // not help, so it gets its own notice.
  // The unreachable cases come last: the host stays unreachable from then on.
  const MissingCase cases[] = {{"stable", 404, kStableNotice},
                               {"unstable", 503, kUnstableNotice},
                               {"stable", 0, kUnreachableNotice},
                               {"unstable", 0, kUnreachableNotice}};
  for (const auto& c : cases) {
    const std::string file = c.channel == "stable" ? "/latest.json" : "/unstable.json";
    if (c.status != 0) {
      // The body offers 9.0.0, so a check that ignored the status and read the body would not give
      // the expected notice.
      server_.serve(ReleaseServer::path_of(file), c.status, "{\"version\":\"9.0.0\",\"platforms\":{}}");
    } else if (c.channel == "stable") {
      // Runs at the first case with status 0; the unstable case after it relies on the host still
      // being down.
      server_.make_unreachable();
    }
    auto info = check_update(c.channel, settings());
    ASSERT_TRUE(info) << c.status << ": " << info.error().detail;
    EXPECT_EQ(to_json(*info),
              (Json{{"currentVersion", kCurrentVersion}, {"targetVersion", nullptr}, {"releaseDate", nullptr},
                    {"body", nullptr}, {"available", false}, {"channel", c.channel}, {"notice", c.notice}}));
    // The same failure that the check answers with a notice must come back from an installation as
    // an error.
    auto installed = install(c.channel);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "update_check_failed") << c.status;
    // This holds for the unreachable host too, because its text contains "could not fetch". Only
    // the next check tells the two apart, which is why check_update has to ask
    // is_unreachable_error first.
    EXPECT_TRUE(is_missing_manifest_error(installed.error().detail)) << installed.error().detail;
    EXPECT_EQ(is_unreachable_error(installed.error().detail), c.status == 0) << installed.error().detail;
  }
  // Progress belongs to the package download, which none of these cases reaches.
  EXPECT_TRUE(events_.empty());
}

struct FailureCase {
  std::string name;
  int status;
  std::string body;
};

TEST_F(UpdateCommandsTest, BrokenManifestsAreCheckFailures) {
  // The entry is complete but for another platform. Having nothing for the running platform must
  // be a failure, not "no update".
  const std::string other_platform =
      R"({"version":"0.2.0","platforms":{"plan9-mips":{"url":"https://x/p","signature":"c2ln"}}})";
  const FailureCase cases[] = {
      // The body of an error answer is never quoted, so its words cannot
      // pass for a missing manifest.
      {"server error", 500, "upstream said 404 Not Found; no release here"},
      {"forbidden", 403, "denied"},
      {"not JSON", 200, "<html>503 Service Unavailable</html>"},
      {"bad date", 200, R"({"version":"0.2.0","pub_date":"yesterday","platforms":{}})"},
      {"no platform entry", 200, other_platform},
      {"version quoting a marker", 200, R"({"version":"1.0.0-beta.0404","platforms":{}})"},
      {"platform key quoting a marker", 200, R"({"version":"1.0.0","platforms":{"no release 404":7}})"},
  };
  for (const auto& c : cases) {
    server_.serve(ReleaseServer::path_of("/latest.json"), c.status, c.body);
    auto info = check_update("stable", settings());
    ASSERT_FALSE(info) << c.name;
    EXPECT_EQ(info.error().code, "update_check_failed") << c.name;
    // A marker in the text would turn the failure into a notice. The version "1.0.0-beta.0404"
    // tests this: parse_semver refuses its leading zero with a text that quotes "0404", in which
    // "404" would be found, so that quote must not reach the detail.
    EXPECT_FALSE(is_missing_manifest_error(info.error().detail)) << c.name << ": " << info.error().detail;
  }
}

TEST_F(UpdateCommandsTest, InstallWithNothingNewerIsNoUpdate) {
  publish("/unstable.json", "0.1.0-unstable.3", "c2ln");
  auto installed = install();
  ASSERT_FALSE(installed);
  // A check treats this outcome as a success with available set to false; for an installation it
  // is an error.
  EXPECT_EQ(installed.error(), (CommandError{"no_update", "当前通道没有可用更新"}));
  EXPECT_TRUE(events_.empty());
}

TEST_F(UpdateCommandsTest, InstallReplacesTheExecutableAndReportsProgress) {
  if (!package_replaces_executable()) GTEST_SKIP() << kInstallerStarted;
  const std::string package = "#!/bin/sh\necho new program\n" + std::string(1000, '#');
  publish_package(package);
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().detail;
  EXPECT_TRUE(installed->available);
  EXPECT_EQ(installed->target_version, "0.2.0-unstable.1");
  EXPECT_EQ(installed->channel, "unstable");
  EXPECT_EQ(testing::read_whole_file(executable()), package);
  // SetUp creates the old file through a plain stream, without the execute bit, so the bit found
  // here must come from the installation.
  EXPECT_NE(std::filesystem::status(executable()).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);

  // At least one chunk event and the finishing event.
  ASSERT_GE(events_.size(), 2u);
  const std::uint64_t size = package.size();
  EXPECT_EQ(events_.back(), (UpdateProgress{size, size, 100, true}));
  std::uint64_t previous = 0;
  // Leaves out the last event, which is the finishing one and was compared above.
  for (std::size_t i = 0; i + 1 < events_.size(); ++i) {
    EXPECT_FALSE(events_[i].done);
    EXPECT_EQ(events_[i].total, size);
    // Strictly greater: an event that adds no bytes would fail here.
    EXPECT_GT(events_[i].downloaded, previous);
    // Integer division rounds down: 512 of this package's 1027 bytes would be 49 percent.
    EXPECT_EQ(events_[i].percent, events_[i].downloaded * 100 / size);
    previous = events_[i].downloaded;
  }
  // The chunks alone reach the full size, so the finishing event adds no bytes of its own.
  EXPECT_EQ(previous, size);
}

TEST_F(UpdateCommandsTest, InstallWithoutAnnouncedLengthHasNoPercentUntilTheEnd) {
  if (!package_replaces_executable()) GTEST_SKIP() << kInstallerStarted;
  const std::string package(4000, 'p');
  publish_package(package, BodyLength::Unannounced);
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().detail;
  ASSERT_GE(events_.size(), 2u);
  // The finishing event reports 100 percent even though the total was never known.
  EXPECT_EQ(events_.back(), (UpdateProgress{4000, std::nullopt, 100, true}));
  for (std::size_t i = 0; i + 1 < events_.size(); ++i) {
    EXPECT_EQ(events_[i].total, std::nullopt);
    EXPECT_EQ(events_[i].percent, std::nullopt);
  }
}

TEST_F(UpdateCommandsTest, PackageChangedByOneByteIsRefused) {
  const std::string package(1000, 'p');
  publish("/unstable.json", "0.2.0-unstable.1", signer_->signature_base64(package));
  std::string changed = package;
  // The length stays the same, so a comparison of sizes could not detect the change; only the
  // signature can.
  changed[700] = 'q';
  server_.serve(ReleaseServer::path_of("/pkg"), 200, changed);
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().code, "update_install_failed");
  EXPECT_THAT(installed.error().detail, ::testing::HasSubstr("does not match the package"));
  EXPECT_EQ(testing::read_whole_file(executable()), "old program");
  // The scratch folder must hold just the old executable, so the refused package left no temporary
  // file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.path()), {}), 1);
}

TEST_F(UpdateCommandsTest, SignatureByAnotherKeyIsRefused) {
  const std::string package(1000, 'p');
  // The signature does match these bytes; what is wrong is the key that made it.
  publish("/unstable.json", "0.2.0-unstable.1", stranger_->signature_base64(package));
  server_.serve(ReleaseServer::path_of("/pkg"), 200, package);
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().code, "update_install_failed");
  EXPECT_THAT(installed.error().detail, ::testing::HasSubstr("not with the trusted key"));
  EXPECT_EQ(testing::read_whole_file(executable()), "old program");
}

TEST_F(UpdateCommandsTest, UnreadableSignatureAndMissingPackageAreInstallFailures) {
  publish("/unstable.json", "0.2.0-unstable.1", "not base64");
  // The package itself can be fetched, which leaves the signature text as the cause of the
  // failure.
  server_.serve(ReleaseServer::path_of("/pkg"), 200, "package");
  auto unreadable = install();
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().code, "update_install_failed");
  EXPECT_THAT(unreadable.error().detail, ::testing::HasSubstr("signature is unreadable"));

  // This round has a valid signature, so the 404 for the package is what fails. It is reported as
  // an install failure and not as a missing manifest, since the manifest was found.
  publish("/unstable.json", "0.2.0-unstable.1", signer_->signature_base64("package"));
  server_.serve(ReleaseServer::path_of("/pkg"), 404, "gone");
  // The first attempt may have recorded events, and the check below is about the second one alone.
  events_.clear();
  auto missing = install();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (CommandError{"update_install_failed", "package download failed with HTTP status 404"}));
  EXPECT_TRUE(events_.empty());  // an error page is not progress
  EXPECT_EQ(testing::read_whole_file(executable()), "old program");
}

TEST_F(UpdateCommandsTest, PackageOverPlainHttpIsNotFetched) {
  // Built by hand because publish takes its package address from the server. The manifest is
  // accepted and the signature is a real one, so the refusal comes from the download step, as the
  // error code and the start of the text show.
  Json manifest = {{"version", "0.2.0"},
                   {"platforms",
                    {{std::string(current_platform_key()),
                      {{"signature", signer_->signature_base64("p")}, {"url", "http://127.0.0.1:1/pkg"}}}}}};
  server_.serve(ReleaseServer::path_of("/unstable.json"), 200, manifest.dump());
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().code, "update_install_failed");
  EXPECT_THAT(installed.error().detail, ::testing::StartsWith("package download failed: "));
  EXPECT_EQ(testing::read_whole_file(executable()), "old program");
}

TEST_F(UpdateCommandsTest, ConfigurationErrors) {
  UpdateSettings bad_key = settings();
  // A key that Updater::create does not accept ends the command inside prepare.
  bad_key.public_key = "bm90IGEga2V5";
  auto init = check_update(std::nullopt, bad_key);
  ASSERT_FALSE(init);
  EXPECT_EQ(init.error().code, "updater_init_failed");

  UpdateSettings plain_http = settings();
  // Well formed as an address, so it passes the syntax check and is refused by Updater::create;
  // hence the code differs from the malformed base below.
  plain_http.endpoint_base = "http://127.0.0.1:1/zenfold/desktop";
  auto insecure = check_update(std::nullopt, plain_http);
  ASSERT_FALSE(insecure);
  EXPECT_EQ(insecure.error(), (CommandError{"updater_init_failed", "the update endpoint must use https"}));

  UpdateSettings bad_base = settings();
  // The space in the host makes the address malformed, which prepare reports before it creates an
  // Updater.
  bad_base.endpoint_base = "https://exa mple.invalid/zenfold/desktop";
  for (bool installing : {false, true}) {
    // Both commands share prepare and must fail alike. The empty braces pass an installation
    // without a progress sink.
    auto result = installing ? install_update(std::nullopt, bad_base, {}) : check_update(std::nullopt, bad_base);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "bad_endpoint");
    EXPECT_THAT(result.error().detail, ::testing::StartsWith("更新源地址无效："));
  }
  // None of the configuration errors may cost a request.
  EXPECT_EQ(server_.server().request_count(), 0u);
}

TEST_F(UpdateCommandsTest, SecondInstallWhileOneRunsIsRefused) {
  if (!package_replaces_executable()) GTEST_SKIP() << kInstallerStarted;
  publish_package(std::string(1000, 'p'));
  // The two promises form a handshake: the first tells this thread that the runner is inside its
  // download and holds the slot, and the second keeps the runner there until the other attempt has
  // been made.
  std::promise<void> first_downloading;
  std::promise<void> release_first;
  bool signalled = false;
  std::optional<Expected<UpdateInfo, CommandError>> first;
  std::thread runner([&] {
    first = install_update(std::nullopt, settings(), [&](const UpdateProgress&) {
      // Later chunks must pass straight through, because set_value and get_future may each be used
      // only once per promise. The flag is touched by the runner thread alone and needs no lock.
      if (signalled) return;
      signalled = true;
      first_downloading.set_value();
      // Blocking inside the sink keeps install_update from returning, so its InstallSlot stays
      // taken.
      release_first.get_future().wait();
    });
  });
  first_downloading.get_future().wait();
  const std::size_t requests_before = server_.server().request_count();
  // This attempt records into events_ while the runner uses its own sink, so the two threads do
  // not share the vector.
  auto second = install();
  // Release and join come before the assertions: a failing ASSERT returns from the test, and
  // destroying a thread that is still joinable would end the process.
  release_first.set_value();
  runner.join();

  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), (CommandError{"update_in_progress", "已有更新正在安装"}));
  EXPECT_EQ(server_.server().request_count(), requests_before) << "the second install fetched something";
  // Reading `first` is fine here because join makes the runner's writes visible to this thread.
  ASSERT_TRUE(first && *first) << (first ? first->error().detail : "no result");
  EXPECT_EQ(testing::read_whole_file(executable()), std::string(1000, 'p'));

  // Once the first one ended, installing is possible again.
  auto later = install();
  // The release still counts as newer, since settings() states a fixed current version whatever
  // the file now holds.
  ASSERT_TRUE(later) << later.error().detail;
}

TEST_F(UpdateCommandsTest, ProgramOwnedByThePackageManagerIsReportedButNotReplaced) {
  if (!package_replaces_executable()) GTEST_SKIP() << kInstallerStarted;
  const std::string package(1000, 'p');
  publish_package(package);
  struct Case {
    std::string name;
    std::string list;  // the package's file list; empty: no list
    bool managed;
  };
  // A second path to the same file. The last case lists only this path, so ownership has to be
  // decided by the file it leads to and not by comparing path texts.
  std::filesystem::create_symlink(executable(), scratch_ / "linked");
  const Case cases[] = {
      {"no list", "", false},
      {"other files", "/usr/share/doc/zenfold-desktop\n/usr/bin/zenfold-other\n", false},
      {"same name elsewhere", "/usr/bin/zenfold\n", false},
      {"listed", "/usr/share/doc\n" + executable().string() + "\n", true},
      {"listed through a link", (scratch_ / "linked").string(), true},
  };
  for (const auto& c : cases) {
    const auto list = package_database_ / "zenfold-desktop.list";
    // Clears the list of the previous case; removing a file that does not exist is no error.
    std::filesystem::remove(list);
    if (!c.list.empty()) testing::write_whole_file(list, c.list);
    EXPECT_EQ(is_package_managed(executable(), package_database_.path()), c.managed) << c.name;

    auto info = check_update(std::nullopt, settings());
    ASSERT_TRUE(info) << c.name << ": " << info.error().detail;
    // Ownership does not hide the release: it stays available, and the notice tells the user where
    // to update.
    EXPECT_TRUE(info->available) << c.name;
    EXPECT_EQ(info->notice, c.managed ? std::optional<std::string>(std::string(kManagedNotice)) : std::nullopt)
        << c.name;
    // An unowned program would really be replaced, and the later cases expect to find "old
    // program" there.
    if (!c.managed) continue;
    const std::size_t requests_before = server_.server().request_count();
    auto installed = install();
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error(), (CommandError{"update_managed", std::string(kManagedNotice)})) << c.name;
    // An unchanged count shows that the refusal came even before the manifest was fetched.
    EXPECT_EQ(server_.server().request_count(), requests_before) << c.name;
    EXPECT_EQ(testing::read_whole_file(executable()), "old program") << c.name;
    EXPECT_TRUE(events_.empty()) << c.name;
  }
}

TEST(UnreachableHost, IsToldByTheUpdatersText) {
  EXPECT_TRUE(is_unreachable_error("could not fetch the release manifest: Could not resolve host: x"));
  EXPECT_FALSE(is_unreachable_error("release manifest request failed with HTTP status 404"));
  // A TLS failure has a different opening, so it does not count as an unreachable host.
  EXPECT_FALSE(is_unreachable_error("release manifest request failed: SSL connect error"));
}

TEST(MissingManifestMarkers, MatchCaseInsensitively) {
  EXPECT_TRUE(is_missing_manifest_error("HTTP 404"));
  EXPECT_TRUE(is_missing_manifest_error("Status 503"));
  EXPECT_TRUE(is_missing_manifest_error("No Release found"));
  EXPECT_TRUE(is_missing_manifest_error("Could Not Fetch the release manifest: x"));
  // 500 is not among the markers, so a server fault stays an error instead of becoming a notice.
  EXPECT_FALSE(is_missing_manifest_error("release manifest request failed with HTTP status 500"));
}

}  // namespace
}  // namespace zf::updater
