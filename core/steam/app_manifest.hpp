#pragma once
// App manifests ("steamapps/appmanifest_<appid>.acf"): what the client knows
// of each installed app, and the install states their "StateFlags" encode.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/steam/library_folders.hpp"

namespace zf::steam {

// What the manifest's "StateFlags" say of an app that has one.
enum class InstallState { Installed, UpdateRequired, Downloading, Paused, Queued };

// The state of a manifest's "StateFlags": installed when the fully-installed
// bit (4) is set, needing an update when bit 2 is set beside it; otherwise
// paused, downloading or queued by the update bits. A manifest without the
// flags counts as installed. `installed` of SteamGame is true exactly for the
// first two.
InstallState install_state_of(std::optional<std::uint64_t> state_flags);

// "installed", "updateRequired", "downloading", "paused", "queued".
std::string_view install_state_name(InstallState state);

struct InstalledApp {
  std::uint32_t appid = 0;
  std::optional<std::string> name;
  std::optional<std::string> install_dir;
  std::uint64_t size_on_disk = 0;
  std::optional<std::uint64_t> last_played;  // none when absent or 0
  InstallState state = InstallState::Installed;
  std::filesystem::path steamapps;  // the folder of its manifest
};

// One manifest; none when it is unreadable or names no appid (or 0). The
// appid is the manifest's own, whatever the file's name says.
std::optional<InstalledApp> read_app_manifest(const std::filesystem::path& path);

// The manifests of every folder's apps, read on up to eight threads while
// `alongside` runs on the calling thread. The first readable manifest of an
// appid counts, in folder order; the result keeps that order.
std::vector<InstalledApp> read_installed_apps(const std::vector<LibraryFolder>& folders,
                                              const std::function<void()>& alongside);

}  // namespace zf::steam
