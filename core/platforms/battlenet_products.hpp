#pragma once
// Games installed through Battle.net, from its agent's install database
// "<ProgramData>/Battle.net/Agent/product.db": a protocol-buffer message
// ProductDb { repeated ProductInstall product_installs = 1; } where
// ProductInstall { string uid = 1; string product_code = 2;
// UserSettings settings = 3 { string install_path = 1; ... };
// CachedProductState cached_product_state = 4 { BaseProductState
// base_product_state = 1 { bool installed = 1; bool playable = 2; ... } } }.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"

namespace zf::platforms {

// The largest product.db read; a real one is a few kilobytes.
inline constexpr std::uint64_t kBattlenetFileCap = 16ull << 20;

// The games of a product.db: one "battlenet" record per product code (the
// first install of a code wins), the client's own entries ("agent", "bna")
// left out, titled from the shipped table of product codes (an unknown code
// is its own title), installed by Battle.net in its install path when the
// base state says installed. None when the bytes are not such a message. Pure.
std::optional<std::vector<PlatformGame>> battlenet_games_from_product_db(std::string_view bytes);

// The name of a product code in the shipped table, or none.
std::optional<std::string_view> battlenet_product_name(std::string_view product_code);

// Reads "Battle.net/Agent/product.db" under program_data_dir() (Windows).
// Missing: an empty batch without note; unreadable or damaged: a warning.
SourceBatch read_battlenet_products();
SourceBatch read_battlenet_product_db(const std::filesystem::path& product_db);

}  // namespace zf::platforms
