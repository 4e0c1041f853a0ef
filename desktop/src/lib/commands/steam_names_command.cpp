#include <string>

#include "core/store/steam_names.hpp"
#include "desktop/src/lib/commands.hpp"

namespace zf {

CommandOutcome run_steam_names(const std::vector<std::uint32_t>& ids) {
  Json names = Json::object();
  for (auto& [appid, name] : store::steam_names(ids, net::shared_http_client(), store::steam_name_cache())) {
    names[std::to_string(appid)] = std::move(name);
  }
  return success_of(names);
}

}  // namespace zf
