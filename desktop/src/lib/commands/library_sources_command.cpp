#include <fmt/format.h>

#include "core/steam/library.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {
namespace {

std::string_view licence_state_name(steam::LicenceState state) {
  switch (state) {
    case steam::LicenceState::Read: return "read";
    case steam::LicenceState::Missing: return "missing";
    case steam::LicenceState::Unreadable: return "unreadable";
  }
  return "missing";
}

}  // namespace

CommandOutcome run_library_sources(const NoArgs&, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  const steam::LibrarySources sources = steam::read_library_sources(path_from_utf8(root->path), chosen_steam_account());
  Json answer = Json::object();
  // A SteamID64 is past what the page's numbers hold exactly: it is text.
  answer["account"] = sources.account ? Json(std::to_string(*sources.account)) : Json(nullptr);
  answer["licences"] = licence_state_name(sources.licences);
  answer["ownedGames"] = sources.owned_games;
  answer["packagesMissing"] = sources.packages_missing;
  answer["appsUnknown"] = sources.apps_unknown;
  return success_of(answer, {fmt::format("[Zenfold] library_sources: 许可 {}，拥有游戏 {} 个",
                                         licence_state_name(sources.licences), sources.owned_games)});
}

}  // namespace zf
