// Export-file recognition and reading on arbitrary bytes. The first input
// byte picks the file name, so the name-based recognition is reached too;
// the rest is the file's text. Must never crash or throw.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/platforms/export_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kNames[] = {"export.json", "Epic-Library.json", "ubisoft-library.json",
                                                "EA-LIBRARY.json"};
  if (size == 0) return 0;
  const std::string_view name = kNames[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto entries = zf::platforms::read_export_text(text, name);
  if (entries) {
    for (const auto& game : entries->games) {
      if (game.title.empty() || game.source_id.empty()) __builtin_trap();
    }
  }
  return 0;
}
