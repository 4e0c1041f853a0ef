#include <fmt/format.h>

#include "core/steam/root.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/settings_file.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {
namespace {

CommandError settings_unavailable(const std::string& reason) {
  return CommandError{"settings_unavailable", fmt::format("无法保存设置：{}", reason)};
}

CommandSuccess answer_of(LoadedSettings settings) {
  std::vector<std::string> lines;
  if (settings.note) lines.push_back("[Zenfold] " + *settings.note);
  return success_of(settings.values, std::move(lines));
}

}  // namespace

Expected<SettingsChangesArgs, std::string> decode_settings_changes_args(const Json& args, std::string_view command) {
  if (auto checked = check_settings_changes(args); !checked) {
    return make_unexpected(invalid_args_text(checked.error().first, command, checked.error().second));
  }
  return SettingsChangesArgs{args};
}

CommandOutcome run_settings(const NoArgs&, const DispatchEnvironment&) {
  auto file = SettingsFile::in_program_folder();
  // Without a known folder nothing can have been stored: the defaults.
  if (!file) return success_of(default_settings());
  return answer_of(file->read());
}

CommandOutcome run_update_settings(const SettingsChangesArgs& args, const DispatchEnvironment&) {
  const Json& changes = args.changes;
  Json accepted = changes;
  if (auto root = changes.find("steamRoot"); root != changes.end() && root->is_string()) {
    if (auto checked = check_chosen_steam_root(root->get<std::string>()); !checked) {
      return make_unexpected(checked.error());
    }
    accepted["steamRoot"] = steam::normalize_root_path(root->get<std::string>());
  }
  auto file = SettingsFile::in_program_folder();
  if (!file) return make_unexpected(settings_unavailable(file.error()));
  auto stored = file->update(accepted);
  if (!stored) return make_unexpected(settings_unavailable(stored.error()));
  return answer_of(std::move(*stored));
}

}  // namespace zf
