#pragma once
// The bodies of the check_update and install_update commands: channel
// choice, the updater's outcomes turned into UpdateInfo or CommandError, and
// progress events while the package downloads. Neither keeps state between
// calls; both block and are meant to run off the UI thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/util/command_error.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"
#include "desktop/src/updater/install.hpp"
#include "desktop/src/updater/progress.hpp"

namespace zf::updater {

// The result of both commands.
struct UpdateInfo {
  std::string current_version;
  // The update's version; without an update (available false), the channel's
  // newest version when it differs from the current one (an older stable
  // release for a pre-release build), else none.
  std::optional<std::string> target_version;
  std::optional<std::string> release_date;
  std::optional<std::string> body;
  bool available = false;
  std::string channel;
  std::optional<std::string> notice;
};

// {"currentVersion","targetVersion","releaseDate","body","available",
// "channel","notice"}, in that order, absent values as null.
Json to_json(const UpdateInfo& info);

struct UpdateSettings {
  std::string current_version;
  std::string endpoint_base;  // manifests are base + "/latest.json" or "/unstable.json"
  std::string public_key;     // base64 of a minisign public-key file
  // The executable an installation replaces (POSIX); none means the running
  // program.
  std::optional<std::filesystem::path> executable;
  // Where the system's package manager lists the files it owns.
  std::filesystem::path package_database = kDpkgInfoDir;
};

// Receives each "zf-update-progress" payload; may be called from the thread
// running install_update only.
using ProgressSink = std::function<void(const UpdateProgress&)>;

inline constexpr std::string_view kStableNotice =
    "正式版通道还没有发布清单。想收到最新构建，请把更新通道切到「预发布」。";
inline constexpr std::string_view kUnstableNotice = "预发布通道暂时没有清单，稍后再试。";
// The update host could not be reached at all: not a sign of a missing release.
inline constexpr std::string_view kUnreachableNotice = "连不上更新服务器，请检查网络后再试。";
// The package manager owns the program (or it cannot be replaced by this user).
inline constexpr std::string_view kManagedNotice = "此安装由系统包管理器管理，请用它来更新（例如 apt）。";
inline constexpr std::string_view kInProgressDetail = "已有更新正在安装";

// True when an updater error text says that the channel has no manifest:
// its lower-cased form contains "503", "404", "no release" or "could not fetch".
bool is_missing_manifest_error(std::string_view error_text);

// True when an updater error text says that the update host could not be
// reached (name resolution, connection or time-out).
bool is_unreachable_error(std::string_view error_text);

// Errors: "bad_endpoint", "updater_init_failed", "update_check_failed". A
// missing manifest and an unreachable host are answers with a notice, not
// errors; a release for a program the package manager owns carries
// kManagedNotice.
Expected<UpdateInfo, CommandError> check_update(const std::optional<std::string>& channel,
                                                const UpdateSettings& settings);

// Errors: "update_in_progress" (kInProgressDetail) while another install runs
// in this process; "update_managed" (kManagedNotice) before anything is
// fetched when the package manager owns the program; those of check_update
// (without the notice answers); "no_update"; "update_install_failed".
Expected<UpdateInfo, CommandError> install_update(const std::optional<std::string>& channel,
                                                  const UpdateSettings& settings, const ProgressSink& progress);

}  // namespace zf::updater
