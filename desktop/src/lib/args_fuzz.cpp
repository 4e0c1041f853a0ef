// Feeds arbitrary argument texts to every host's way in (parse_args_text,
// with its depth limit) and every command's decoding; any crash or sanitizer
// report is a finding. The seeds include a depth bomb of 100,000 levels
// (testdata/args), and the length limit lets inputs reach it.
// libFuzzer flags: -max_len=262144
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/open_external.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto args = zf::parse_args_text(text, "steam_names");
  if (args) {
    // Whatever was taken is walked as the commands walk it.
    (void)zf::to_json_text(*args);
    (void)zf::Json(*args);
    (void)zf::decode_u32(*args, "game_achievements", "appid");
    (void)zf::decode_u32_list(*args, "steam_names", "ids");
    (void)zf::decode_text(*args, "open_external", "url");
    (void)zf::decode_text_list(*args, "import_platforms", "paths");
    (void)zf::decode_optional_text(*args, "platforms", "gogUsername");
  }
  (void)zf::check_external_url(text);
  return 0;
}
