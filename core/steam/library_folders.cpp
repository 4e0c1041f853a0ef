#include "core/steam/library_folders.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/steam/kv_file.hpp"
#include "core/util/file.hpp"
#include "core/util/file_names.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

struct ListedFolder {
  std::string path;
  std::vector<std::uint32_t> appids;
  std::uint32_t index = 0;
  // Whether the entry names its apps. Entries of files from before 2021
  // (plain path strings, or objects without "apps") and hand-edited ones do
  // not; their apps are found by their manifest files.
  bool lists_apps = false;
};

std::vector<ListedFolder> folders_of(const KvObject& list) {
  std::vector<ListedFolder> folders;
  for (const auto& entry : list) {
    const auto index = kv_parse_uint(entry.key, UintWidth::Bits32);
    if (!index) continue;
    ListedFolder folder;
    folder.index = static_cast<std::uint32_t>(*index);
    const auto path = entry.value.object() ? kv_str(kv_get(&entry.value, "path")) : kv_str(&entry.value);
    if (path) {
      folder.path = std::string(*path);
      std::replace(folder.path.begin(), folder.path.end(), '\\', '/');
    }
    if (const auto* apps = kv_get(&entry.value, "apps"); apps && apps->object()) {
      folder.lists_apps = true;
      for (const auto& app : *apps->object()) {
        if (const auto appid = kv_parse_uint(app.key, UintWidth::Bits32)) {
          folder.appids.push_back(static_cast<std::uint32_t>(*appid));
        }
      }
    }
    folders.push_back(std::move(folder));
  }
  std::stable_sort(folders.begin(), folders.end(),
                   [](const ListedFolder& a, const ListedFolder& b) { return a.index < b.index; });
  return folders;
}

struct MergedFolder {
  std::string path;
  std::set<std::uint32_t> appids;
  bool lists_apps = false;  // any of its entries names its apps
};

// Folders that differ only in letter case are one folder where the file
// system ignores case, and two where it does not.
std::vector<MergedFolder> merge_folders(const std::vector<ListedFolder>& folders) {
  std::vector<MergedFolder> merged;
  std::unordered_map<std::string, std::size_t> by_identity;
  const bool fold_case = file_names_ignore_case();
  for (const auto& folder : folders) {
    const std::string_view trimmed = trim_unicode_space(folder.path);
    if (trimmed.empty()) continue;
    auto [slot, fresh] =
        by_identity.try_emplace(fold_case ? unicode_lower(trimmed) : std::string(trimmed), merged.size());
    if (fresh) merged.push_back(MergedFolder{std::string(trimmed), {}, false});
    MergedFolder& target = merged[slot->second];
    target.appids.insert(folder.appids.begin(), folder.appids.end());
    target.lists_apps = target.lists_apps || folder.lists_apps;
  }
  return merged;
}

// The appids of the "appmanifest_<appid>.acf" files in `steamapps`, from at
// most kFolderEntryCap listing entries.
std::set<std::uint32_t> manifest_appids_in(const std::filesystem::path& steamapps) {
  std::set<std::uint32_t> appids;
  std::error_code error;
  std::filesystem::directory_iterator entries(steamapps, error);
  std::size_t listed = 0;
  for (auto it = entries; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (++listed > kFolderEntryCap) break;
    const std::string name = it->path().filename().string();
    constexpr std::string_view kPrefix = "appmanifest_";
    constexpr std::string_view kSuffix = ".acf";
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    const std::string_view digits = std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.front() == '+') continue;
    if (const auto appid = kv_parse_uint(digits, UintWidth::Bits32); appid && *appid != 0) {
      appids.insert(static_cast<std::uint32_t>(*appid));
    }
  }
  return appids;
}

// The Steam root always holds a library, listed or not (files from before
// 2021 leave it out). It joins as a folder of its own unless a listed folder
// is the same place.
void add_root_folder(const std::filesystem::path& steam_root, std::vector<ListedFolder>& folders) {
  for (const auto& folder : folders) {
    std::error_code error;
    const std::string_view trimmed = trim_unicode_space(folder.path);
    if (!trimmed.empty() && std::filesystem::equivalent(path_from_utf8(trimmed), steam_root, error)) {
      return;
    }
  }
  ListedFolder root;
  root.path = steam_root.generic_string();
  root.index = UINT32_MAX;
  folders.push_back(std::move(root));
}

}  // namespace

std::filesystem::path steamapps_of(const std::filesystem::path& library) {
  const auto lower = library / "steamapps";
  if (is_directory_at(lower)) return lower;
  const auto capitals = library / "SteamApps";
  return is_directory_at(capitals) ? capitals : lower;
}

LibraryFolders read_library_folders(const std::filesystem::path& steam_root) {
  LibraryFolders result;
  std::vector<ListedFolder> listed;
  for (const auto& list_path :
       {steam_root / "config" / "libraryfolders.vdf", steam_root / "steamapps" / "libraryfolders.vdf"}) {
    const auto list = read_kv_file(list_path);
    if (!list) continue;
    if (!result.sources.empty()) result.sources += " + ";
    result.sources += list_path.string();
    auto found = folders_of(*list);
    listed.insert(listed.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  add_root_folder(steam_root, listed);
  for (auto& folder : merge_folders(listed)) {
    LibraryFolder& out = result.folders.emplace_back();
    out.steamapps = steamapps_of(path_from_utf8(folder.path));
    if (!folder.lists_apps) folder.appids = manifest_appids_in(out.steamapps);
    out.appids.assign(folder.appids.begin(), folder.appids.end());
    out.path = std::move(folder.path);
  }
  return result;
}

}  // namespace zf::steam
