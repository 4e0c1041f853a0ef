// Feeds arbitrary argument objects to every command's decoding through the
// dispatcher's decoders; any crash or sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/open_external.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zf::Json args = zf::Json::parse(text, nullptr, false);
  if (!args.is_discarded()) {
    (void)zf::decode_u32(args, "game_achievements", "appid");
    (void)zf::decode_u32_list(args, "steam_names", "ids");
    (void)zf::decode_text(args, "open_external", "url");
    (void)zf::decode_text_list(args, "import_platforms", "paths");
    (void)zf::decode_optional_text(args, "platforms", "gogUsername");
  }
  (void)zf::check_external_url(text);
  return 0;
}
