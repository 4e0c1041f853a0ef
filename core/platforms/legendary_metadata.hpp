#pragma once
// Epic games known to Legendary and Heroic, from Legendary's per-game metadata
// files ("<config>/metadata/*.json").
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/platforms/record.hpp"
#include "core/util/file.hpp"

namespace zf::platforms {

// At most this many metadata files are examined per folder (the folder
// listing keeps the same cap), and at most this many bytes read from one
// folder in total. A metadata file is a few kilobytes to a few tens of
// kilobytes, so large libraries of thousands of games are read whole.
inline constexpr std::size_t kLegendaryFileLimit = kFolderEntryCap;
inline constexpr std::uint64_t kLegendaryByteBudget = 64 * kMebibyte;

struct LegendaryLimits {
  std::size_t files = kLegendaryFileLimit;
  std::uint64_t bytes = kLegendaryByteBudget;
};

// Where Legendary installed one game: its `install_path` and
// `install_size` (bytes), each when given.
struct LegendaryInstallPlace {
  std::optional<std::filesystem::path> folder;
  std::optional<std::uint64_t> size;

  bool operator==(const LegendaryInstallPlace&) const = default;
};

// The games a Legendary configuration folder lists as installed
// ("installed.json", app name to install record), and the launcher that
// keeps that folder.
struct LegendaryInstalls {
  Launcher launcher = Launcher::Legendary;
  std::unordered_map<std::string, LegendaryInstallPlace> apps;
};

// At most this many bytes of "installed.json" are read; a larger file counts
// as listing nothing.
inline constexpr std::uint64_t kInstalledListByteLimit = 16 * kMebibyte;

// The installs of an "installed.json" text by app name: the members of its
// top-level object whose value is an object not marked `is_dlc` true. Empty
// for anything else. Pure.
std::unordered_map<std::string, LegendaryInstallPlace> legendary_installed_apps(std::string_view text);

// The record one metadata file gives, or none when the text is not a JSON
// object or has neither an app name nor a title. The title is `title`, else
// `app_title`, else `metadata.title`, else `app_name`; the cover comes from
// `key_images` (preferring "boxVertical") or, when that is not a list, from
// `metadata.keyImages` (preferring "DieselGameBoxTall"). The source id is the
// catalogue's "<namespace>:<item id>" from `metadata.namespace` and
// `metadata.id` when both are there, the key the Epic launcher's own manifest
// gives the same game; else the app name, else the title. A game whose app
// name `installs` lists is marked installed by its launcher, with its folder
// and size. Pure.
std::optional<PlatformGame> legendary_game_from_metadata(std::string_view text, const LegendaryInstalls& installs = {});

// Reads one metadata folder within `limits`. Records follow the sorted path
// order. The note gives the count of records whose media key
// is not in `listed_keys` (games the Epic launcher lists already, whose
// records are returned all the same, to complete the launcher's). Games that
// `installs` lists are marked installed. The note's detail names the folder.
SourceBatch read_legendary_folder(const std::filesystem::path& metadata_folder, LegendaryLimits limits = {},
                                  const std::unordered_set<std::string>& listed_keys = {},
                                  const LegendaryInstalls& installs = {});

// The installs listed by "installed.json" beside `metadata_folder`, credited
// to `launcher`; none when the file is missing, too large or not readable.
LegendaryInstalls read_legendary_installs(const std::filesystem::path& metadata_folder, Launcher launcher);

// Legendary's configuration folder: LEGENDARY_CONFIG_PATH, else
// XDG_CONFIG_HOME/legendary, else .config/legendary in legendary_home_dir()
// (HOME; USERPROFILE too on Windows).
std::optional<std::filesystem::path> legendary_config_dir();

// The Legendary folders Heroic keeps inside its own configuration folders,
// "<folder>/legendaryConfig/legendary" for each of heroic_config_dirs():
// native, then Flatpak's and Snap's on Linux; APPDATA's on Windows.
std::vector<std::filesystem::path> heroic_legendary_config_dirs();

// Reads the "metadata" folder of Legendary's configuration folder, then those
// of Heroic's own Legendary folders (heroic_legendary_config_dirs()) when
// they exist and are other folders.
// Heroic records whose media key was already read are dropped (an install
// they carry passes to the record kept). Games in Legendary's own folder
// count as installed by Legendary, those in Heroic's by Heroic. Missing
// folders give no records and no note; the notes of the folders read are
// joined by "；", and so are their details. Records with a key in `listed_keys` are not counted in the
// notes (see read_legendary_folder).
SourceBatch read_legendary_metadata(const std::unordered_set<std::string>& listed_keys = {});

}  // namespace zf::platforms
