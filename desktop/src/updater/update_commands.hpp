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
#include "desktop/src/updater/progress.hpp"

namespace zf::updater {

// The result of both commands.
struct UpdateInfo {
  std::string current_version;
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
};

// Receives each "zf-update-progress" payload; may be called from the thread
// running install_update only.
using ProgressSink = std::function<void(const UpdateProgress&)>;

inline constexpr std::string_view kStableNotice =
    "正式版通道还没有发布清单。想收到最新构建，请把更新通道切到「预发布」。";
inline constexpr std::string_view kUnstableNotice = "预发布通道暂时没有清单，稍后再试。";

// True when an updater error text says that the channel has no manifest:
// its lower-cased form contains "503", "404", "no release" or "could not fetch".
bool is_missing_manifest_error(std::string_view error_text);

// Errors: "bad_endpoint", "updater_init_failed", "update_check_failed". A
// missing manifest is an answer with a notice, not an error.
Expected<UpdateInfo, CommandError> check_update(const std::optional<std::string>& channel,
                                                const UpdateSettings& settings);

// Errors: those of check_update (without the missing-manifest answer),
// "no_update", "update_install_failed".
Expected<UpdateInfo, CommandError> install_update(const std::optional<std::string>& channel,
                                                  const UpdateSettings& settings, const ProgressSink& progress);

}  // namespace zf::updater
