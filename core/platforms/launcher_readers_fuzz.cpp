// The Epic manifest, Legendary metadata and Xbox catalogue parsers on
// arbitrary bytes: each must give a record (or none) without crashing, and
// every record it gives must carry its source's media key.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/platforms/epic_manifests.hpp"
#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/xbox_catalog.hpp"

namespace {

void check_key(const zf::platforms::PlatformGame& game, std::string_view source) {
  if (game.source != source || game.media_key != zf::platforms::make_media_key(source, game.source_id) ||
      game.source_id.empty()) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto game = zf::platforms::epic_game_from_manifest(text)) check_key(*game, "epic");
  if (auto game = zf::platforms::legendary_game_from_metadata(text)) check_key(*game, "epic");
  const auto batch = zf::platforms::parse_xbox_catalog(text, "xbox-index.json");
  for (const auto& game : batch.games) {
    check_key(game, "xbox");
    if (game.title.empty()) __builtin_trap();
  }
  return 0;
}
