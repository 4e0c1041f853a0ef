#pragma once
// Locating the folder in which the Steam client keeps its data.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/command_error.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"

namespace zf::steam {

// Env: STEAM_ROOT or STEAM_PATH. Platform: a usual install folder.
// Registry: the install folder the Steam client wrote into the Windows
// registry (HKCU Software\Valve\Steam, SteamPath). Chosen: the folder the
// user picked (kept by the program, passed in by the caller). Demo: the demo
// machine that ships with the program, opened from the page.
enum class RootSource { Env, Platform, Registry, Chosen, Demo };

// "env", "platform", "registry", "chosen" or "demo".
std::string_view to_string(RootSource source);

struct RootCandidate {
  std::string path;  // normalised
  RootSource source;
  bool operator==(const RootCandidate&) const = default;
};

struct RootMarkers {
  std::uint32_t score = 0;
  std::vector<std::string> markers;  // in test order
};

struct SteamRoot {
  std::string path;
  RootSource source;
};

inline constexpr std::string_view kSteamRootNotFoundDetail =
    "未找到 Steam：常见的安装位置都没有 Steam 的文件。可以选择 Steam 文件夹，或打开演示库。";

// HOME, else USERPROFILE: the first that is set, valid Unicode and not blank
// after trimming. Returned untrimmed.
std::optional<std::string> home_dir();

// Backslashes to "/", a leading "~" to $HOME, "//" runs folded, trailing "/"
// removed (but "/" stays "/").
std::string normalize_root_path(std::string_view text);

// Candidates in search order without case-insensitive duplicates. The
// environment entries come first; the default install folders follow only when
// `has_home` is true, then the folders of home_steam_folders()
// (root_places.hpp) under `home`; last the system's own entry
// (system_root_candidates).
std::vector<RootCandidate> root_candidates(bool has_home, const std::optional<std::string>& home = std::nullopt);

// What this system adds after all other candidates: on Windows the install
// folder the Steam client recorded in the registry (source "registry"),
// whether or not there is a home folder; nothing on Linux. Paths are not yet
// normalised.
std::vector<RootCandidate> system_root_candidates();

// Scores a folder by the Steam files and folders it contains (0 to 8).
RootMarkers score_root(const std::string& path);

// Runs the discovery; fails with steam_root_not_found when no candidate
// scores. A folder the user chose is used when it scores and STEAM_ROOT is
// not set (scripts and tests set it and must not meet a user's choice);
// otherwise the best-scoring candidate wins, the earliest among equals.
Expected<SteamRoot, CommandError> discover_steam_root(const std::optional<std::string>& chosen = std::nullopt);

// The steam_root command's JSON: {"path","source","markers":{"score","markers"}}.
Json steam_root_json(const SteamRoot& root);
Expected<Json, CommandError> steam_root_info(const std::optional<std::string>& chosen = std::nullopt);

}  // namespace zf::steam
