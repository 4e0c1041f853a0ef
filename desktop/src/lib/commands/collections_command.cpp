#include <fmt/format.h>

#include "core/steam/account.hpp"
#include "core/steam/collections.hpp"
#include "core/steam/shortcuts.hpp"
#include "core/util/path_text.hpp"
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
  const auto account = chosen_steam_account();
  auto collections = steam::read_collections(root->path, account);
  if (!collections) return make_unexpected(collections.error());
  // The non-Steam shortcuts' tags follow the client's own collections.
  const auto shortcut_account = account ? account : steam::pick_login_account(path_from_utf8(root->path));
  if (shortcut_account) {
    auto tags = steam::shortcut_tag_collections(steam::read_shortcuts(path_from_utf8(root->path), *shortcut_account));
    collections->insert(collections->end(), std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
  }
  Json answer = Json::array();
  for (const auto& collection : *collections) answer.push_back(steam::to_json(collection));
  return success_of(answer, {fmt::format("[Zenfold] collections: {} 个", collections->size())});
}

}  // namespace zf
