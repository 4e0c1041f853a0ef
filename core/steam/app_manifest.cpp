#include "core/steam/app_manifest.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_set>

#include <fmt/format.h>

#include "core/steam/kv_file.hpp"
#include "core/util/skipped_files.hpp"

namespace zf::steam {
namespace {

struct ManifestSlot {
  std::filesystem::path path;
  std::optional<InstalledApp> app;
};

// Reads every slot's manifest, spread over up to eight threads (fewer on
// smaller machines or libraries), while `alongside` runs on this thread;
// this thread then helps with what is left. Slots are claimed in batches.
void read_manifests(std::vector<ManifestSlot>& slots, const std::function<void()>& alongside) {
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
          slots[i].app = read_app_manifest(slots[i].path);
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
  if (alongside) alongside();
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

std::string_view install_state_name(InstallState state) {
  switch (state) {
    case InstallState::Installed: return "installed";
    case InstallState::UpdateRequired: return "updateRequired";
    case InstallState::Downloading: return "downloading";
    case InstallState::Paused: return "paused";
    case InstallState::Queued: return "queued";
  }
  return "installed";
}

std::optional<InstalledApp> read_app_manifest(const std::filesystem::path& path) {
  const auto manifest = read_kv_file(path);
  if (!manifest) return std::nullopt;
  const auto appid = kv_number(kv_get(*manifest, "appid"), UintWidth::Bits32);
  if (!appid || *appid == 0) return std::nullopt;
  InstalledApp app;
  app.appid = static_cast<std::uint32_t>(*appid);
  app.name = kv_nonempty_text(kv_get(*manifest, "name"));
  app.install_dir = kv_nonempty_text(kv_get(*manifest, "installdir"));
  app.size_on_disk = kv_number(kv_get(*manifest, "SizeOnDisk"), UintWidth::Bits64).value_or(0);
  app.state = install_state_of(kv_number(kv_get(*manifest, "StateFlags"), UintWidth::Bits32));
  const auto last_played = kv_number(kv_get(*manifest, "LastPlayed"), UintWidth::Bits64);
  if (last_played && *last_played != 0) app.last_played = last_played;
  app.steamapps = path.parent_path();
  return app;
}

std::vector<InstalledApp> read_installed_apps(const std::vector<LibraryFolder>& folders,
                                              const std::function<void()>& alongside) {
  std::vector<ManifestSlot> slots;
  for (const auto& folder : folders) {
    for (const std::uint32_t appid : folder.appids) {
      slots.push_back(ManifestSlot{folder.steamapps / fmt::format("appmanifest_{}.acf", appid), std::nullopt});
    }
  }
  read_manifests(slots, alongside);
  std::vector<InstalledApp> installed;
  std::unordered_set<std::uint32_t> seen;
  for (auto& slot : slots) {
    if (slot.app && seen.insert(slot.app->appid).second) installed.push_back(std::move(*slot.app));
  }
  return installed;
}

}  // namespace zf::steam
