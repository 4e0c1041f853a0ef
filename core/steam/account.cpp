#include "core/steam/account.hpp"

#include <algorithm>

#include "core/steam/kv_file.hpp"

namespace zf::steam {

std::optional<std::uint32_t> account_id_of(std::string_view steam_id64) {
  const auto id = kv_parse_uint(steam_id64, UintWidth::Bits64);
  if (!id || steam_id64.empty() || steam_id64.front() < '0' || steam_id64.front() > '9') return std::nullopt;
  if (*id < kIndividualAccountBase || *id - kIndividualAccountBase > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(*id - kIndividualAccountBase);
}

std::vector<LoginUser> read_login_users(const std::filesystem::path& steam_root) {
  const auto users = read_kv_file(steam_root / "config" / "loginusers.vdf");
  if (!users) return {};
  std::vector<LoginUser> result;
  for (const auto& entry : *users) {
    const auto steam_id = kv_parse_uint(entry.key, UintWidth::Bits64);
    if (!steam_id || *steam_id < kIndividualAccountBase) continue;
    LoginUser& user = result.emplace_back();
    user.steam_id = *steam_id;
    user.persona_name = kv_nonempty_text(kv_get(&entry.value, "PersonaName"));
    user.most_recent = kv_str(kv_get(&entry.value, "MostRecent")) == std::optional<std::string_view>("1");
    user.auto_login = kv_str(kv_get(&entry.value, "AutoLogin")) == std::optional<std::string_view>("1");
    user.timestamp = kv_number(kv_get(&entry.value, "timestamp"), UintWidth::Bits64).value_or(0);
  }
  return result;
}

std::optional<std::uint32_t> pick_login_account(const std::vector<LoginUser>& users) {
  const LoginUser* best_auto = nullptr;
  const LoginUser* best_any = nullptr;
  for (const auto& user : users) {
    if (user.auto_login && (!best_auto || user.timestamp > best_auto->timestamp)) best_auto = &user;
    if (!best_any || user.timestamp > best_any->timestamp) best_any = &user;
  }
  if (best_auto) return best_auto->account_id();
  if (best_any) return best_any->account_id();
  return std::nullopt;
}

std::optional<std::uint32_t> pick_login_account(const std::filesystem::path& steam_root) {
  return pick_login_account(read_login_users(steam_root));
}

std::vector<LocalPlaytime> read_playtimes(const std::filesystem::path& steam_root, std::uint32_t account) {
  const auto config =
      read_kv_file(steam_root / "userdata" / std::to_string(account) / "config" / "localconfig.vdf");
  if (!config) return {};
  const KvValue* apps = kv_get(kv_get(kv_get(kv_get(*config, "Software"), "Valve"), "Steam"), "apps");
  if (!apps || !apps->object()) return {};
  std::vector<LocalPlaytime> records;
  for (const auto& entry : *apps->object()) {
    const auto appid = kv_parse_uint(entry.key, UintWidth::Bits32);
    if (!appid) continue;
    LocalPlaytime record;
    record.appid = static_cast<std::uint32_t>(*appid);
    record.playtime_minutes = kv_number(kv_get(&entry.value, "Playtime"), UintWidth::Bits64).value_or(0);
    record.last_played = kv_number(kv_get(&entry.value, "LastPlayed"), UintWidth::Bits64).value_or(0);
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

}  // namespace zf::steam
