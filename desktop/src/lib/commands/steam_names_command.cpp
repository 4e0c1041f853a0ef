#include <string>

#include "core/store/steam_names.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/command_lanes.hpp"
#include "desktop/src/lib/commands.hpp"

namespace zf {

namespace {

// Time left after the look-ups for the answer to travel back to the caller.
constexpr std::chrono::seconds kAnswerMargin{2};

}  // namespace

Expected<SteamNamesArgs, std::string> decode_steam_names_args(const Json& args, std::string_view command) {
  auto ids = decode_u32_list(args, command, "ids");
  if (!ids) return make_unexpected(std::move(ids.error()));
  return SteamNamesArgs{std::move(*ids)};
}

CommandOutcome run_steam_names(const SteamNamesArgs& args, const DispatchEnvironment&) {
  const std::vector<std::uint32_t>& ids = args.ids;
  // Under a deadline the ids not answered in time are left out, as failed
  // ones are; the page asks for them again later.
  std::optional<store::NameDeadline> until;
  if (const auto deadline = command_deadline()) until = *deadline - kAnswerMargin;
  Json names = Json::object();
  for (auto& [appid, name] : store::steam_names(ids, net::shared_http_client(), store::steam_name_cache(), until)) {
    names[std::to_string(appid)] = std::move(name);
  }
  return success_of(names);
}

}  // namespace zf
