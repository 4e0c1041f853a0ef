#include <fmt/format.h>

#include "core/steam/storage.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_storage(const NoArgs&, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  const steam::StorageReport report = steam::read_storage(path_from_utf8(root->path));
  const auto number_or_null = [](const std::optional<std::uint64_t>& number) {
    return number ? Json(*number) : Json(nullptr);
  };
  Json folders = Json::array();
  for (const auto& folder : report.folders) {
    Json out = Json::object();
    out["path"] = folder.path;
    out["totalBytes"] = number_or_null(folder.total_bytes);
    out["freeBytes"] = number_or_null(folder.free_bytes);
    out["games"] = folder.games;
    out["gamesBytes"] = folder.games_bytes;
    folders.push_back(std::move(out));
  }
  Json answer = Json::object();
  answer["folders"] = std::move(folders);
  answer["notes"] = report.notes;
  return success_of(answer, {fmt::format("[Zenfold] storage: {} 个库文件夹", report.folders.size())});
}

}  // namespace zf
