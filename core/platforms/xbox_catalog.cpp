#include "core/platforms/xbox_catalog.hpp"

#include <fmt/format.h>

#include <utility>

#include "core/util/file.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

SourceBatch parse_xbox_catalog(std::string_view text, std::string_view file_label) {
  SourceBatch batch;
  auto index = parse_json(text);
  if (!index) {
    batch.note = "随应用分发的 Xbox 目录读不出来：内容不是合法 JSON，重新安装应用可以修复。";
    batch.note_kind = NoteKind::Warning;
    batch.note_detail = file_label;
    return batch;
  }
  const Json* items = find_member(*index, "items");
  if (items == nullptr || !items->is_array()) {
    batch.note = "随应用分发的 Xbox 目录读不出来：里面没有游戏列表，重新安装应用可以修复。";
    batch.note_kind = NoteKind::Warning;
    batch.note_detail = file_label;
    return batch;
  }
  for (const Json& item : *items) {
    if (!item.is_object()) continue;
    std::string id = member_text(item, "id");
    if (id.empty()) continue;
    std::string title = member_text(item, "t");
    std::string english = member_text(item, "e");
    if (title.empty()) title = std::exchange(english, std::string());
    if (title.empty()) continue;
    std::string cover = member_text(item, "cv");
    if (cover.empty()) cover = member_text(item, "cvl");

    PlatformGame game;
    game.media_key = make_media_key("xbox", id);
    game.source = "xbox";
    game.source_id = std::move(id);
    game.title = std::move(title);
    if (english != game.title) game.second_title = std::move(english);
    if (!cover.empty()) game.cover_url = std::move(cover);
    batch.games.push_back(std::move(game));
  }
  batch.note = fmt::format("Xbox / Game Pass 公开目录：{} 个游戏", batch.games.size());
  batch.note_detail = file_label;
  return batch;
}

SourceBatch read_xbox_catalog(const std::filesystem::path& assets_dir) {
  const std::filesystem::path file = assets_dir / kXboxIndexFileName;
  auto text = read_file_limited(file, kJsonFileCap);
  // Invalid UTF-8 is treated like an unreadable file; without this test parse_json would reject it
  // and the batch would carry a parse-failure note.
  if (!text || !is_valid_utf8(*text)) return {};
  return parse_xbox_catalog(*text, file.string());
}

}  // namespace zf::platforms
