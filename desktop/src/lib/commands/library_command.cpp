#include <chrono>
#include <memory>

#include <fmt/format.h>

#include "core/steam/covers.hpp"
#include "core/steam/library.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {
namespace {

// A duration in the largest of s, ms, µs and ns in which it is at least 1,
// with up to three decimals ("12.5ms").
std::string format_elapsed(std::chrono::nanoseconds elapsed) {
  const auto nanoseconds = static_cast<double>(elapsed.count());
  struct Unit {
    double size;
    const char* name;
  };
  static constexpr Unit kUnits[] = {{1e9, "s"}, {1e6, "ms"}, {1e3, "µs"}, {1, "ns"}};
  for (const auto& unit : kUnits) {
    if (nanoseconds >= unit.size || unit.size == 1) {
      std::string number = fmt::format("{:.3f}", nanoseconds / unit.size);
      while (number.back() == '0') number.pop_back();
      if (number.back() == '.') number.pop_back();
      return number + unit.name;
    }
  }
  return "0ns";
}

}  // namespace

CommandOutcome run_library(const NoArgs&, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  const auto started = std::chrono::steady_clock::now();
  auto read = std::make_shared<const steam::LibraryRead>(steam::read_library(*root, chosen_steam_account()));
  // A fresh library read also looks at the cover folders anew.
  steam::refresh_cover_index(root->path);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  std::vector<std::string> lines{fmt::format("[Zenfold] library: {} 条，用时 {}（来源 {}）", read->game_count(),
                                             format_elapsed(elapsed), read->sources)};
  for (const auto& note : read->notes) lines.push_back("[Zenfold] " + note);
  // The answer (17 MB for a large library) is written straight from what was
  // read, in pieces, never as SteamGame records.
  CommandSuccess success{{}, std::move(lines)};
  success.json_size_hint = steam::games_json_size_hint(read->game_count());
  success.write_json = [read](const AnswerSink& write) { steam::write_games_json(*read, write); };
  return success;
}

}  // namespace zf
