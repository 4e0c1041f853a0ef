#include <fmt/format.h>

#include "core/steam/collections.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_collections(const NoArgs&, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) {
    // This command names what it could not read.
    return make_unexpected(
        CommandError{root.error().code, std::string(steam::kCollectionsRootNotFoundDetail)});
  }
  auto collections = steam::read_collections(root->path, chosen_steam_account());
  if (!collections) return make_unexpected(collections.error());
  Json answer = Json::array();
  for (const auto& collection : *collections) answer.push_back(steam::to_json(collection));
  return success_of(answer, {fmt::format("[Zenfold] collections: {} 个", collections->size())});
}

}  // namespace zf
