#pragma once
// The names of the app-information cache's ids as the Simplified-Chinese
// Steam store shows them: genres ("common"/"genres"), features
// ("common"/"category") and Steam Deck states.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zf::steam {

// "动作" for 1; "#<id>" for an id not in the table.
std::string genre_name(std::uint16_t id);

// "单人" for 2; "#<id>" for an id not in the table.
std::string feature_name(std::uint16_t id);

// The table's names alone; none for an id not in it.
std::optional<std::string_view> known_genre_name(std::uint16_t id);
std::optional<std::string_view> known_feature_name(std::uint16_t id);

// "unsupported", "playable", "verified" for 1 to 3; none for 0 (unknown).
std::optional<std::string_view> deck_status_name(std::uint8_t deck);

}  // namespace zf::steam
