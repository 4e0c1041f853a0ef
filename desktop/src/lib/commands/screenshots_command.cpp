#include <fmt/format.h>

#include "core/steam/screenshots.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utc_time.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/screenshot_route.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_screenshots(const AppidArgs& args, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  const std::filesystem::path steam_root = path_from_utf8(root->path);
  const auto account = shown_steam_account(steam_root);
  Json answer = Json::array();
  if (account) {
    for (const auto& shot : steam::read_screenshots(steam_root, *account, args.appid)) {
      Json out = Json::object();
      out["file"] = screenshot_address(args.appid, shot.key, false);
      out["thumbnail"] = shot.thumbnail ? Json(screenshot_address(args.appid, shot.key, true)) : Json(nullptr);
      out["width"] = shot.width ? Json(*shot.width) : Json(nullptr);
      out["height"] = shot.height ? Json(*shot.height) : Json(nullptr);
      const auto created = format_utc_timestamp(shot.created);
      out["createdAt"] = created ? Json(*created) : Json(nullptr);
      out["caption"] = shot.caption ? Json(*shot.caption) : Json(nullptr);
      answer.push_back(std::move(out));
    }
  }
  return success_of(answer, {fmt::format("[Zenfold] screenshots: {} 张（appid {}）", answer.size(), args.appid)});
}

}  // namespace zf
