// The argument types several commands share (commands.hpp).
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/commands.hpp"

namespace zf {

Expected<NoArgs, std::string> decode_no_args(const Json&, std::string_view) { return NoArgs{}; }

Expected<AppidArgs, std::string> decode_appid_args(const Json& args, std::string_view command) {
  auto appid = decode_u32(args, command, "appid");
  if (!appid) return make_unexpected(std::move(appid.error()));
  return AppidArgs{*appid};
}

Expected<UpdateChannelArgs, std::string> decode_update_channel_args(const Json& args, std::string_view command) {
  auto channel = decode_optional_text(args, command, "channel");
  if (!channel) return make_unexpected(std::move(channel.error()));
  return UpdateChannelArgs{std::move(*channel)};
}

}  // namespace zf
