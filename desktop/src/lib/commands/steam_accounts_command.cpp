#include <fmt/format.h>

#include "core/steam/account.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_steam_accounts(const NoArgs&, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  Json answer = Json::array();
  for (const auto& user : steam::read_login_users(path_from_utf8(root->path))) {
    Json account = Json::object();
    account["steamId"] = std::to_string(user.steam_id);
    account["personaName"] = user.persona_name ? Json(*user.persona_name) : Json(nullptr);
    account["mostRecent"] = user.most_recent;
    answer.push_back(std::move(account));
  }
  return success_of(answer, {fmt::format("[Zenfold] steam_accounts: {} 个", answer.size())});
}

}  // namespace zf
