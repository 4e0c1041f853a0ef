#pragma once
// The Steam account whose files the commands show: the settings file's
// steamAccount (a SteamID64) when set, else the login account the library's
// readers choose themselves (core/steam/account.hpp).
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zf {

// The chosen account's 32-bit id; none when no account is chosen (or the
// settings file is unavailable).
std::optional<std::uint32_t> chosen_steam_account();

// The account whose own folders (screenshots) are shown: the chosen one, else
// the login account of `steam_root`; none when neither is known.
std::optional<std::uint32_t> shown_steam_account(const std::filesystem::path& steam_root);

}  // namespace zf
