#include "desktop/src/updater/update_commands.hpp"

#include <atomic>

#include "core/util/utf8.hpp"
#include "desktop/src/updater/channel.hpp"
#include "desktop/src/updater/fetch.hpp"
#include "desktop/src/updater/install.hpp"
#include "desktop/src/updater/updater.hpp"

namespace zf::updater {
namespace {

Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

struct Prepared {
  std::string channel;
  Updater updater;
};

// Steps shared by both commands: channel, endpoint, updater.
Expected<Prepared, CommandError> prepare(const std::optional<std::string>& channel_argument,
                                         const UpdateSettings& settings) {
  std::string channel = resolve_update_channel(channel_argument, settings.current_version);
  std::string endpoint = update_endpoint(channel, settings.endpoint_base);
  // Runs before Updater::create so that malformed text gets its own code. A well-formed address
  // that create refuses, such as one with plain http, comes out as "updater_init_failed" instead.
  if (auto syntax = check_url_syntax(endpoint); !syntax) {
    return make_unexpected(CommandError{"bad_endpoint", "更新源地址无效：" + syntax.error()});
  }
  auto updater = Updater::create(UpdaterSettings{std::move(endpoint), settings.public_key, settings.current_version,
                                                 std::string(current_platform_key())});
  if (!updater) return make_unexpected(CommandError{"updater_init_failed", updater.error()});
  return Prepared{std::move(channel), std::move(*updater)};
}

UpdateInfo available_info(const AvailableUpdate& update, const std::string& channel) {
  // The values follow the field order of UpdateInfo, so the notes land in body. Reordering the
  // optional strings in that struct would swap them here without a compile error.
  return UpdateInfo{update.current_version, update.version, update.date, update.notes, true, channel, std::nullopt};
}

UpdateInfo notice_info(const UpdateSettings& settings, const std::string& channel, std::string_view notice) {
  return UpdateInfo{settings.current_version, std::nullopt, std::nullopt, std::nullopt, false, channel,
                    std::string(notice)};
}

// The executable an installation replaces.
Expected<std::filesystem::path, std::string> target_executable(const UpdateSettings& settings) {
  if (settings.executable) return *settings.executable;
  return current_executable_path();
}

// At most one installation runs in this process; a second one would race the
// first for the same file.
class InstallSlot {
 public:
  // exchange returns the previous value in one atomic step, so of several simultaneous callers
  // just one sees false and becomes the owner. A separate load and store could let two in.
  InstallSlot() : owned_(!busy_.exchange(true)) {}
  ~InstallSlot() {
    // A refused caller must leave the flag alone, or its destructor would free the slot while the
    // first installation is still running.
    if (owned_) busy_.store(false);
  }
  InstallSlot(const InstallSlot&) = delete;
  InstallSlot& operator=(const InstallSlot&) = delete;
  bool owned() const { return owned_; }

 private:
  static inline std::atomic<bool> busy_{false};
  bool owned_;
};

}  // namespace

Json to_json(const UpdateInfo& info) {
  Json out = Json::object();
  out["currentVersion"] = info.current_version;
  out["targetVersion"] = optional_json(info.target_version);
  out["releaseDate"] = optional_json(info.release_date);
  out["body"] = optional_json(info.body);
  out["available"] = info.available;
  out["channel"] = info.channel;
  out["notice"] = optional_json(info.notice);
  return out;
}

// Matches at the start only, so the same words later in a text do not count.
bool is_unreachable_error(std::string_view error_text) { return error_text.starts_with(kUnreachableManifestText); }

bool is_missing_manifest_error(std::string_view error_text) {
  const std::string lower = ascii_lower(error_text);
  // The markers must be lower case, as they are searched in the lowered text. They match anywhere,
  // even inside a longer number such as "0404", so error texts that quote foreign input can be
  // mistaken for a missing manifest.
  for (std::string_view marker : {"503", "404", "no release", "could not fetch"}) {
    if (lower.find(marker) != std::string::npos) return true;
  }
  return false;
}

Expected<UpdateInfo, CommandError> check_update(const std::optional<std::string>& channel_argument,
                                                const UpdateSettings& settings) {
  auto prepared = prepare(channel_argument, settings);
  if (!prepared) return make_unexpected(prepared.error());
  const std::string& channel = prepared->channel;

  auto found = prepared->updater.check();
  if (!found) {
    // The unreachable host is told apart first: its text also carries the
    // "could not fetch" marker of a missing manifest.
    if (is_unreachable_error(found.error())) return notice_info(settings, channel, kUnreachableNotice);
    if (is_missing_manifest_error(found.error())) {
      return notice_info(settings, channel, channel == kStableChannel ? kStableNotice : kUnstableNotice);
    }
    return make_unexpected(CommandError{"update_check_failed", found.error()});
  }
  if (!found->update) {
    // The channel's own version, so that a pre-release build on the stable
    // channel learns which version that channel has (older than its own).
    std::optional<std::string> channel_version;
    if (found->channel_version != settings.current_version) channel_version = found->channel_version;
    return UpdateInfo{settings.current_version, std::move(channel_version), std::nullopt, std::nullopt, false, channel,
                      std::nullopt};
  }
  UpdateInfo info = available_info(*found->update, channel);
  auto executable = target_executable(settings);
  if (executable && is_package_managed(*executable, settings.package_database)) info.notice = std::string(kManagedNotice);
  return info;
}

Expected<UpdateInfo, CommandError> install_update(const std::optional<std::string>& channel_argument,
                                                  const UpdateSettings& settings, const ProgressSink& progress) {
  const InstallSlot slot;
  if (!slot.owned()) return make_unexpected(CommandError{"update_in_progress", std::string(kInProgressDetail)});
  auto prepared = prepare(channel_argument, settings);
  if (!prepared) return make_unexpected(prepared.error());

  // Look the target up before anything is fetched so that a refusal costs
  // nothing.
  auto target = target_executable(settings);
  if (!target) return make_unexpected(CommandError{"update_install_failed", target.error()});
  const std::filesystem::path executable = std::move(*target);
  if (is_package_managed(executable, settings.package_database)) {
    return make_unexpected(CommandError{"update_managed", std::string(kManagedNotice)});
  }

  auto found = prepared->updater.check();
  if (!found) return make_unexpected(CommandError{"update_check_failed", found.error()});
  if (!found->update) return make_unexpected(CommandError{"no_update", "当前通道没有可用更新"});
  const AvailableUpdate& update = *found->update;

  ProgressCounter counter;
  auto package = prepared->updater.download(
      update,
      [&](std::uint64_t chunk_length, std::optional<std::uint64_t> total) {
        if (progress) progress(counter.on_chunk(chunk_length, total));
      },
      [&] {
        if (progress) progress(counter.on_finish());
      });
  if (!package) return make_unexpected(CommandError{"update_install_failed", package.error()});
  if (auto installed = prepared->updater.install(update, *package, executable); !installed) {
    return make_unexpected(CommandError{"update_install_failed", installed.error()});
  }
  return available_info(update, prepared->channel);
}

}  // namespace zf::updater
