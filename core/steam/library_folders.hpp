#pragma once
// The library folders of a Steam root: where the client installs games, from
// its folder lists ("config/libraryfolders.vdf" and
// "steamapps/libraryfolders.vdf") and the root itself.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zf::steam {

struct LibraryFolder {
  std::string path;                   // as the list writes it, trimmed, with forward slashes
  std::filesystem::path steamapps;    // its "steamapps" (or "SteamApps") folder
  std::vector<std::uint32_t> appids;  // ascending: the apps installed there
};

struct LibraryFolders {
  std::vector<LibraryFolder> folders;  // in the lists' index order, the root last unless listed
  std::string sources;                 // the lists read, joined with " + "
};

// Reads the folder lists under `steam_root`. Never fails: a missing or broken
// list contributes nothing, and the root is always a folder. Folders that
// differ only in letter case are one folder where the file system ignores
// case. A folder's apps are those its entry names; for entries that name none
// (lists from before 2021, hand-edited ones) they are the appids of the
// "appmanifest_<appid>.acf" files found in it.
LibraryFolders read_library_folders(const std::filesystem::path& steam_root);

// The folder of a library's manifests: "steamapps", or "SteamApps" as older
// clients spelled it (the same folder where case is ignored).
std::filesystem::path steamapps_of(const std::filesystem::path& library);

}  // namespace zf::steam
