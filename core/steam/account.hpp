#pragma once
// The accounts that logged in on this machine ("config/loginusers.vdf"), the
// one whose files are shown, and its play time ("userdata/<account>/config/
// localconfig.vdf").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zf::steam {

// The lowest 64-bit id of an individual account; the account id is the low
// 32 bits of the 64-bit id.
inline constexpr std::uint64_t kIndividualAccountBase = 76561197960265728ull;

// The 32-bit account id of an individual account's SteamID64 written in
// decimal; none for other text.
std::optional<std::uint32_t> account_id_of(std::string_view steam_id64);

struct LoginUser {
  std::uint64_t steam_id = 0;  // at least kIndividualAccountBase
  std::optional<std::string> persona_name;
  bool most_recent = false;  // "MostRecent" is "1"
  bool auto_login = false;   // "AutoLogin" is "1"
  std::uint64_t timestamp = 0;
  std::uint32_t account_id() const { return static_cast<std::uint32_t>(steam_id & 0xFFFFFFFFu); }
};

// The entries of "config/loginusers.vdf" in the file's order; entries whose
// key is not an individual account's 64-bit id are left out. Empty when the
// file is missing or does not parse.
std::vector<LoginUser> read_login_users(const std::filesystem::path& steam_root);

// The account whose files are shown: the auto-login entry with the latest
// time stamp, else the entry with the latest time stamp (ties keep the first).
std::optional<std::uint32_t> pick_login_account(const std::vector<LoginUser>& users);
std::optional<std::uint32_t> pick_login_account(const std::filesystem::path& steam_root);

struct LocalPlaytime {
  std::uint32_t appid = 0;
  std::uint64_t playtime_minutes = 0;
  std::uint64_t last_played = 0;  // seconds since 1970, 0 when never
};

// Play-time records of one account, sorted by appid; records with neither
// play time nor a last play are left out, and for an appid listed more than
// once the later record is kept. Empty when the file is missing or broken.
std::vector<LocalPlaytime> read_playtimes(const std::filesystem::path& steam_root, std::uint32_t account);

}  // namespace zf::steam
