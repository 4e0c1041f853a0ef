#include "core/platforms/record.hpp"

#include <fmt/format.h>

namespace zf::platforms {

std::string make_media_key(std::string_view source, std::string_view source_id) {
  return fmt::format("{}|{}", source, source_id);
}

std::string_view launcher_key(Launcher launcher) {
  switch (launcher) {
    case Launcher::EpicLauncher:
      return "epic";
    case Launcher::Legendary:
      return "legendary";
    case Launcher::Heroic:
      return "heroic";
  }
  return "epic";
}

std::string_view note_kind_key(NoteKind kind) { return kind == NoteKind::Warning ? "warning" : "info"; }

Json to_json(const SourceNote& note) {
  Json out = Json::object();
  out["text"] = note.text;
  out["kind"] = note_kind_key(note.kind);
  return out;
}

namespace {

template <class T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json to_json(const PlatformGame& game) {
  Json out = Json::object();
  out["mediaKey"] = game.media_key;
  out["source"] = game.source;
  out["sourceId"] = game.source_id;
  out["title"] = game.title;
  out["owned"] = or_null(game.owned);
  out["playtimeMinutes"] = or_null(game.playtime_minutes);
  out["coverUrl"] = or_null(game.cover_url);
  out["steamOwned"] = or_null(game.steam_owned);
  out["steamAppId"] = or_null(game.steam_app_id);
  out["steamMatchName"] = or_null(game.steam_match_name);
  out["steamMatch"] = or_null(game.steam_match);
  out["installedBy"] = game.install ? Json(launcher_key(game.install->launcher)) : Json(nullptr);
  return out;
}

Json to_json(const std::vector<PlatformGame>& games) {
  Json out = Json::array();
  for (const auto& game : games) out.push_back(to_json(game));
  return out;
}

const Json* find_member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

std::string member_text(const Json& object, std::string_view key) {
  const Json* value = find_member(object, key);
  if (value == nullptr) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return value->dump();
  return {};
}

std::optional<Json> parse_json(std::string_view text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace zf::platforms
