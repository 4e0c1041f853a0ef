#include "core/steam/library.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "core/steam/appinfo.hpp"
#include "core/steam/vdf.hpp"
#include "core/util/file.hpp"
#include "core/util/file_names.hpp"
#include "core/util/path_text.hpp"
#include "core/util/skipped_files.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

constexpr std::uint64_t kIndividualAccountBase = 76561197960265728ull;

// Reads and parses a text KeyValues file; none when it is missing, unreadable,
// not UTF-8 or does not parse. A leading byte-order mark is skipped: the client
// writes none, but files edited by other tools sometimes carry one.
std::optional<KvDocument> read_kv_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::nullopt;
  if (std::string_view(*text).starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  // The reader checks the encoding as it parses; a file that is not UTF-8 is
  // dropped afterwards rather than read twice.
  auto parsed = parse_kv(std::move(*text));
  if (!parsed || !parsed->was_valid_utf8()) return std::nullopt;
  return std::move(*parsed);
}

// Key lookups of the scan: exact first, then ignoring ASCII case, since the
// client spells keys differently across versions ("Playtime"/"playtime").
const KvValue* child(const KvObject& object, std::string_view key) { return kv_child_loose(object, key); }
const KvValue* child(const KvValue* value, std::string_view key) {
  return value ? kv_child_loose(*value, key) : nullptr;
}

std::optional<std::uint64_t> number_of(const KvValue* value, UintWidth width) {
  const auto text = kv_str(value);
  if (!text) return std::nullopt;
  return kv_parse_uint(*text, width);
}

std::optional<std::string> nonempty_text(const KvValue* value) {
  const auto text = kv_str(value);
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}

struct LibraryFolder {
  std::string path;
  std::vector<std::uint32_t> appids;
  std::uint32_t index = 0;
  // Whether the entry names its apps. Entries of files from before 2021
  // (plain path strings, or objects without "apps") and hand-edited ones do
  // not; their apps are found by their manifest files.
  bool lists_apps = false;
};

std::vector<LibraryFolder> folders_of(const KvObject& list) {
  std::vector<LibraryFolder> folders;
  for (const auto& entry : list) {
    const auto index = kv_parse_uint(entry.key, UintWidth::Bits32);
    if (!index) continue;
    LibraryFolder folder;
    folder.index = static_cast<std::uint32_t>(*index);
    const auto path = entry.value.object() ? kv_str(child(&entry.value, "path")) : kv_str(&entry.value);
    if (path) {
      folder.path = std::string(*path);
      std::replace(folder.path.begin(), folder.path.end(), '\\', '/');
    }
    if (const auto* apps = child(&entry.value, "apps"); apps && apps->object()) {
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
                   [](const LibraryFolder& a, const LibraryFolder& b) { return a.index < b.index; });
  return folders;
}

std::string unicode_lower(std::string_view text) {
  std::string lowered;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

struct MergedFolder {
  std::string path;
  std::set<std::uint32_t> appids;  // ascending, as the manifests are read
  bool lists_apps = false;         // any of its entries names its apps
};

// Folders that differ only in letter case are one folder where the file
// system ignores case, and two where it does not.
std::vector<MergedFolder> merge_folders(const std::vector<LibraryFolder>& folders) {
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

// The folder of a library's manifests: "steamapps", or "SteamApps" as older
// clients spelled it (the same folder where case is ignored).
std::filesystem::path steamapps_of(const std::filesystem::path& library) {
  const auto lower = library / "steamapps";
  if (is_directory_at(lower)) return lower;
  const auto capitals = library / "SteamApps";
  return is_directory_at(capitals) ? capitals : lower;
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
void add_root_folder(const std::filesystem::path& steam_root, std::vector<LibraryFolder>& folders) {
  for (const auto& folder : folders) {
    std::error_code error;
    const std::string_view trimmed = trim_unicode_space(folder.path);
    if (!trimmed.empty() && std::filesystem::equivalent(path_from_utf8(trimmed), steam_root, error)) {
      return;
    }
  }
  LibraryFolder root;
  root.path = steam_root.generic_string();
  root.index = UINT32_MAX;
  folders.push_back(std::move(root));
}

struct InstalledApp {
  std::uint32_t appid = 0;
  std::optional<std::string> name;
  std::optional<std::string> install_dir;
  std::uint64_t size_on_disk = 0;
  std::optional<std::uint64_t> last_played;
  InstallState state = InstallState::Installed;
  std::filesystem::path steamapps;  // the folder of its manifest
};

std::optional<InstalledApp> read_manifest(const std::filesystem::path& path) {
  const auto manifest = read_kv_file(path);
  if (!manifest) return std::nullopt;
  const auto appid = number_of(child(*manifest, "appid"), UintWidth::Bits32);
  if (!appid || *appid == 0) return std::nullopt;
  InstalledApp app;
  app.appid = static_cast<std::uint32_t>(*appid);
  app.name = nonempty_text(child(*manifest, "name"));
  app.install_dir = nonempty_text(child(*manifest, "installdir"));
  app.size_on_disk = number_of(child(*manifest, "SizeOnDisk"), UintWidth::Bits64).value_or(0);
  app.state = install_state_of(number_of(child(*manifest, "StateFlags"), UintWidth::Bits32));
  const auto last_played = number_of(child(*manifest, "LastPlayed"), UintWidth::Bits64);
  if (last_played && *last_played != 0) app.last_played = last_played;
  return app;
}

struct LocalPlaytime {
  std::uint32_t appid = 0;
  std::uint64_t playtime_minutes = 0;
  std::uint64_t last_played = 0;
};

// Play-time records of one account, sorted by appid; for an appid listed more
// than once the later record is kept.
std::vector<LocalPlaytime> read_playtimes(const std::filesystem::path& steam_root, std::uint32_t account) {
  const auto config =
      read_kv_file(steam_root / "userdata" / std::to_string(account) / "config" / "localconfig.vdf");
  if (!config) return {};
  const KvValue* apps = child(child(child(child(*config, "Software"), "Valve"), "Steam"), "apps");
  if (!apps || !apps->object()) return {};
  std::vector<LocalPlaytime> records;
  for (const auto& entry : *apps->object()) {
    const auto appid = kv_parse_uint(entry.key, UintWidth::Bits32);
    if (!appid) continue;
    LocalPlaytime record;
    record.appid = static_cast<std::uint32_t>(*appid);
    record.playtime_minutes = number_of(child(&entry.value, "Playtime"), UintWidth::Bits64).value_or(0);
    record.last_played = number_of(child(&entry.value, "LastPlayed"), UintWidth::Bits64).value_or(0);
    if (record.playtime_minutes == 0 && record.last_played == 0) continue;
    records.push_back(record);
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const LocalPlaytime& a, const LocalPlaytime& b) { return a.appid < b.appid; });
  // Keep the last record of each appid, so that one app never yields two games.
  std::vector<LocalPlaytime> unique;
  unique.reserve(records.size());
  for (const auto& record : records) {
    if (!unique.empty() && unique.back().appid == record.appid) {
      unique.back() = record;
    } else {
      unique.push_back(record);
    }
  }
  return unique;
}

struct ManifestSlot {
  std::filesystem::path path;
  std::optional<InstalledApp> app;
};

// Reads every slot's manifest, spread over up to eight threads (fewer on
// smaller machines or libraries), while `alongside` runs on this thread;
// this thread then helps with what is left. Slots are claimed in batches.
template <class Alongside>
void read_manifests(std::vector<ManifestSlot>& slots, Alongside&& alongside) {
  constexpr std::size_t kBatch = 32;
  std::atomic<std::size_t> next{0};
  // Files the helpers leave out are named with the calling thread's.
  SkippedFiles* const skipped = current_skipped_files();
  const auto work = [&] {
    const SkippedFilesScope scope(skipped);
    for (;;) {
      const std::size_t first = next.fetch_add(kBatch);
      if (first >= slots.size()) return;
      const std::size_t last = std::min(first + kBatch, slots.size());
      for (std::size_t i = first; i < last; ++i) {
        // A manifest whose reading throws (memory ran out) is skipped like
        // an unreadable one; nothing may escape a helper thread.
        try {
          slots[i].app = read_manifest(slots[i].path);
        } catch (...) {
          slots[i].app.reset();
        }
      }
    }
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers = std::min({cores, std::size_t{8}, (slots.size() + kBatch - 1) / kBatch});
  std::vector<std::jthread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to be had: the ones started and this one do the work.
  }
  alongside();
  work();
}

}  // namespace

InstallState install_state_of(std::optional<std::uint64_t> state_flags) {
  // The client's own bits: 2 an update is required, 4 fully installed, 256 an
  // update running, 512 paused, 1024 started; the download stages above.
  constexpr std::uint64_t kUpdateRequired = 2;
  constexpr std::uint64_t kFullyInstalled = 4;
  constexpr std::uint64_t kUpdateRunning = 256;
  constexpr std::uint64_t kUpdatePaused = 512;
  constexpr std::uint64_t kUpdateStarted = 1024;
  constexpr std::uint64_t kDownloadStages = 262144 | 524288 | 1048576 | 2097152 | 4194304;
  if (!state_flags) return InstallState::Installed;  // older manifests carry no flags
  const std::uint64_t flags = *state_flags;
  if ((flags & kFullyInstalled) != 0) {
    return (flags & kUpdateRequired) != 0 ? InstallState::UpdateRequired : InstallState::Installed;
  }
  if ((flags & kUpdatePaused) != 0) return InstallState::Paused;
  if ((flags & (kUpdateRunning | kUpdateStarted | kDownloadStages)) != 0) return InstallState::Downloading;
  return InstallState::Queued;
}

std::optional<std::string> format_utc_timestamp(std::uint64_t seconds) {
  if (seconds == 0) return std::nullopt;
  const std::uint64_t days = seconds / 86400;
  const std::uint64_t second_of_day = seconds % 86400;
  // Civil date of a day number counted from 1970-01-01 (proleptic Gregorian),
  // in eras of 400 years; every quantity stays non-negative.
  const std::uint64_t shifted = days + 719468;
  const std::uint64_t era = shifted / 146097;
  const std::uint64_t day_of_era = shifted - era * 146097;
  const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint64_t month_index = (5 * day_of_year + 2) / 153;
  const std::uint64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const std::uint64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  const std::uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  // Written digit by digit: a library answer formats tens of thousands.
  char text[32];
  char* at = text;
  const auto put = [&at](std::uint64_t value, int digits) {
    char* const field_end = at + digits;
    for (char* digit = field_end; digit != at;) {
      *--digit = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    at = field_end;
  };
  if (year > 9999) {
    // Beyond four digits: no padding, as many digits as the year has.
    const std::string digits = std::to_string(year);
    std::memcpy(at, digits.data(), digits.size());
    at += digits.size();
  } else {
    put(year, 4);
  }
  *at++ = '-';
  put(month, 2);
  *at++ = '-';
  put(day, 2);
  *at++ = 'T';
  put(second_of_day / 3600, 2);
  *at++ = ':';
  put(second_of_day / 60 % 60, 2);
  *at++ = ':';
  put(second_of_day % 60, 2);
  *at++ = 'Z';
  return std::string(text, at);
}

std::optional<std::uint32_t> pick_login_account(const std::filesystem::path& steam_root) {
  const auto users = read_kv_file(steam_root / "config" / "loginusers.vdf");
  if (!users) return std::nullopt;
  struct Candidate {
    std::uint32_t account;
    std::uint64_t stamp;
  };
  std::optional<Candidate> best_auto;
  std::optional<Candidate> best_any;
  for (const auto& entry : *users) {
    const auto steam_id = kv_parse_uint(entry.key, UintWidth::Bits64);
    if (!steam_id || *steam_id < kIndividualAccountBase) continue;
    const Candidate candidate{static_cast<std::uint32_t>(*steam_id & 0xFFFFFFFFu),
                              number_of(child(&entry.value, "timestamp"), UintWidth::Bits64).value_or(0)};
    const bool auto_login = kv_str(child(&entry.value, "AutoLogin")) == std::optional<std::string_view>("1");
    if (auto_login && (!best_auto || candidate.stamp > best_auto->stamp)) best_auto = candidate;
    if (!best_any || candidate.stamp > best_any->stamp) best_any = candidate;
  }
  if (best_auto) return best_auto->account;
  if (best_any) return best_any->account;
  return std::nullopt;
}

LibraryScan scan_library(const SteamRoot& root) { return scan_library(path_from_utf8(root.path)); }

LibraryScan scan_library(const std::filesystem::path& steam_root) {
  LibraryScan scan;
  std::vector<LibraryFolder> folders;
  for (const auto& list_path :
       {steam_root / "config" / "libraryfolders.vdf", steam_root / "steamapps" / "libraryfolders.vdf"}) {
    const auto list = read_kv_file(list_path);
    if (!list) continue;
    if (!scan.sources.empty()) scan.sources += " + ";
    scan.sources += list_path.string();
    auto found = folders_of(*list);
    folders.insert(folders.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  add_root_folder(steam_root, folders);

  std::vector<ManifestSlot> manifests;
  for (auto& folder : merge_folders(folders)) {
    const std::filesystem::path steamapps = steamapps_of(path_from_utf8(folder.path));
    if (!folder.lists_apps) folder.appids = manifest_appids_in(steamapps);
    for (const std::uint32_t appid : folder.appids) {
      manifests.push_back(ManifestSlot{steamapps / fmt::format("appmanifest_{}.acf", appid), std::nullopt});
    }
  }
  // The manifests are read on a few threads while this one reads the play
  // times; the first readable manifest of an appid counts, in folder order.
  std::vector<LocalPlaytime> playtimes;
  read_manifests(manifests, [&] {
    if (const auto account = pick_login_account(steam_root)) playtimes = read_playtimes(steam_root, *account);
  });
  std::vector<InstalledApp> installed;
  std::unordered_set<std::uint32_t> installed_ids;
  for (auto& slot : manifests) {
    if (slot.app && installed_ids.insert(slot.app->appid).second) {
      slot.app->steamapps = slot.path.parent_path();
      installed.push_back(std::move(*slot.app));
    }
  }

  const SharedAppInfoMap app_info = load_app_info(steam_root);
  const auto text_of = [](const std::optional<std::string_view>& text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
  };
  std::unordered_map<std::uint32_t, const LocalPlaytime*> playtime_of;
  playtime_of.reserve(playtimes.size());
  for (const auto& record : playtimes) playtime_of[record.appid] = &record;

  // Every appid occurs once: installed apps, then played ones not installed.
  // Their order is settled on small keys before any game is built.
  struct Entry {
    std::uint32_t appid;
    InstalledApp* app;
    const LocalPlaytime* playtime;
  };
  std::vector<Entry> order;
  order.reserve(installed.size() + playtimes.size());
  for (auto& app : installed) {
    const auto playtime = playtime_of.find(app.appid);
    order.push_back(Entry{app.appid, &app, playtime == playtime_of.end() ? nullptr : playtime->second});
  }
  for (const auto& record : playtimes) {
    if (!installed_ids.contains(record.appid)) order.push_back(Entry{record.appid, nullptr, &record});
  }
  std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.appid < b.appid; });

  auto& games = scan.games;
  games.reserve(order.size());
  for (const auto& entry : order) {
    SteamGame& game = games.emplace_back();
    game.appid = entry.appid;
    const std::optional<AppInfoView> info = app_info->find(entry.appid);
    if (info) {
      game.name_zh = text_of(info->name_zh);
      game.app_type = text_of(info->app_type);
    }
    if (entry.app) {
      InstalledApp& app = *entry.app;
      game.name = app.name ? std::move(app.name) : (info ? text_of(info->name) : std::nullopt);
      if (entry.playtime) {
        game.playtime_minutes = entry.playtime->playtime_minutes;
        if (entry.playtime->last_played != 0) game.last_played_at = format_utc_timestamp(entry.playtime->last_played);
      }
      if (!game.last_played_at && app.last_played) game.last_played_at = format_utc_timestamp(*app.last_played);
      game.installed = app.state == InstallState::Installed || app.state == InstallState::UpdateRequired;
      game.steam_owned = true;
      game.install_dir = std::move(app.install_dir);
      game.size_on_disk = app.size_on_disk;
      game.install_state = app.state;
      game.steamapps_folder = std::move(app.steamapps);
    } else {
      if (info) game.name = text_of(info->name);
      game.playtime_minutes = entry.playtime->playtime_minutes;
      game.last_played_at = format_utc_timestamp(entry.playtime->last_played);
    }
  }
  return scan;
}

}  // namespace zf::steam
