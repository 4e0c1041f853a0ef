#include "desktop/src/lib/steam_account_setting.hpp"

#include "core/steam/account.hpp"
#include "desktop/src/lib/settings_file.hpp"

namespace zf {

std::optional<std::uint32_t> chosen_steam_account() {
  auto file = SettingsFile::in_program_folder();
  if (!file) return std::nullopt;
  const auto settings = file->read();
  const auto& value = settings.values["steamAccount"];
  if (!value.is_string()) return std::nullopt;
  return steam::account_id_of(value.get_ref<const std::string&>());
}

std::optional<std::uint32_t> shown_steam_account(const std::filesystem::path& steam_root) {
  if (auto account = chosen_steam_account()) return account;
  return steam::pick_login_account(steam_root);
}

}  // namespace zf
