#include "core/platforms/record.hpp"

#include <fmt/format.h>

#include "core/util/utc_time.hpp"
#include "core/util/path_text.hpp"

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
    case Launcher::GogGalaxy:
      return "gog";
    case Launcher::Xbox:
      return "xbox";
    case Launcher::Battlenet:
      return "battlenet";
    case Launcher::Amazon:
      return "amazon";
    case Launcher::Itch:
      return "itch";
    case Launcher::Lutris:
      return "lutris";
    case Launcher::Ea:
      return "ea";
    case Launcher::Ubisoft:
      return "ubisoft";
  }
  return "epic";
}

std::string_view heroic_runner_key(HeroicRunner runner) {
  switch (runner) {
    case HeroicRunner::Gog:
      return "gog";
    case HeroicRunner::Nile:
      return "nile";
    case HeroicRunner::Legendary:
      break;
  }
  return "legendary";
}

void append_note(SourceBatch& into, const SourceBatch& batch) {
  if (!into.note.empty()) into.note += "；";
  into.note += batch.note;
  if (!into.note_detail.empty()) into.note_detail += "；";
  into.note_detail += batch.note_detail;
}

std::string_view note_kind_key(NoteKind kind) { return kind == NoteKind::Warning ? "warning" : "info"; }

Json to_json(const SourceNote& note) {
  Json out = Json::object();
  out["text"] = note.text;
  out["kind"] = note_kind_key(note.kind);
  out["source"] = note.source.empty() ? Json(nullptr) : Json(note.source);
  return out;
}

std::string log_text(const SourceNote& note) {
  if (note.detail.empty()) return note.text;
  return fmt::format("{}（{}）", note.text, note.detail);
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
  out["lastPlayedAt"] = or_null(game.last_played_at);
  out["installDir"] = game.install_dir ? Json(path_to_utf8(*game.install_dir)) : Json(nullptr);
  out["sizeOnDisk"] = or_null(game.size_on_disk);
  out["tags"] = game.tags;
  out["favorite"] = or_null(game.favorite);
  out["hidden"] = or_null(game.hidden);
  Json marks_by = Json::array();
  for (const Launcher launcher : game.marks_by) marks_by.push_back(launcher_key(launcher));
  out["marksBy"] = std::move(marks_by);
  return out;
}

Json to_json(const std::vector<PlatformGame>& games) {
  Json out = Json::array();
  for (const auto& game : games) out.push_back(to_json(game));
  return out;
}

const Json* find_member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  // The result points into `object`, so it is valid only while that value lives unchanged.
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

bool marked_dlc(const Json& entry) {
  const Json* dlc = find_member(entry, "is_dlc");
  return dlc != nullptr && dlc->is_boolean() && dlc->get<bool>();
}

std::string member_text(const Json& object, std::string_view key) {
  const Json* value = find_member(object, key);
  if (value == nullptr) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return value->dump();
  return {};
}

std::optional<std::string> utc_text_of_unix(std::int64_t seconds) {
  // 253402300799 is 9999-12-31T23:59:59Z, the last time of four-digit years.
  if (seconds <= 0 || seconds > 253402300799) return std::nullopt;
  return format_utc_timestamp(static_cast<std::uint64_t>(seconds));
}

namespace {

// The days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// Reads exactly `digits` decimal digits at `at`, moving past them.
std::optional<unsigned> take_digits(std::string_view text, std::size_t& at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  at += digits;
  return value;
}

bool take_char(std::string_view text, std::size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

}  // namespace

std::optional<std::string> utc_text_of_timestamp(std::string_view text) {
  std::size_t at = 0;
  const auto year = take_digits(text, at, 4);
  if (!year || !take_char(text, at, '-')) return std::nullopt;
  const auto month = take_digits(text, at, 2);
  if (!month || !take_char(text, at, '-')) return std::nullopt;
  const auto day = take_digits(text, at, 2);
  if (!day || (!take_char(text, at, 'T') && !take_char(text, at, ' '))) return std::nullopt;
  const auto hour = take_digits(text, at, 2);
  if (!hour || !take_char(text, at, ':')) return std::nullopt;
  const auto minute = take_digits(text, at, 2);
  if (!minute || !take_char(text, at, ':')) return std::nullopt;
  const auto second = take_digits(text, at, 2);
  if (!second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  if (take_char(text, at, '.')) {
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == first) return std::nullopt;
  }
  std::int64_t offset = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '+' ? 1 : -1;
    ++at;
    const auto offset_hours = take_digits(text, at, 2);
    if (!offset_hours) return std::nullopt;
    take_char(text, at, ':');
    const auto offset_minutes = take_digits(text, at, 2);
    if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
    offset = sign * static_cast<std::int64_t>(*offset_hours * 3600 + *offset_minutes * 60);
  } else {
    take_char(text, at, 'Z');
  }
  if (at != text.size()) return std::nullopt;
  const std::int64_t seconds = days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 +
                               *second - offset;
  return utc_text_of_unix(seconds);
}

std::optional<Json> parse_json(std::string_view text) {
  Json value = parse_json_within(text, kMaxOutsideJsonDepth);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace zf::platforms
