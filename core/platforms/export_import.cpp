#include "core/platforms/export_import.hpp"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <limits>

#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace {

inline constexpr std::string_view kUnrecognised =
    "识别不出这个导出文件的来源（既没有 source 字段，文件名也不匹配已知前缀）";
inline constexpr std::string_view kNoGamesArray = "这个 JSON 里没有 games 数组 —— 可能不是库导出文件";

bool has_member(const Json& object, std::string_view key) { return find_member(object, key) != nullptr; }

// Accepts one leading plus sign and then digits only, so "+42" gives 42, while "+", "-5", "1.5"
// and " 7" give nothing. A number too large for 64 bits is refused, not wrapped.
std::optional<std::uint64_t> parse_digits(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string file_name_of(const std::string& path) {
  const std::string name = path_from_utf8(path).filename().string();
  // A name that is not valid UTF-8 becomes empty, so the store can then be told only from the
  // file's content.
  return is_valid_utf8(name) ? name : std::string();
}

}  // namespace

std::string_view store_key(ExportStore store) {
  switch (store) {
    case ExportStore::Epic: return "epic";
    case ExportStore::Ubisoft: return "ubisoft";
    case ExportStore::Ea: return "ea";
  }
  // Reached only for a value outside the enumerators; without it the function would end without
  // returning.
  return "epic";
}

// Tries the evidence in order: the source member, the file name, then the members of the first
// game. An unknown source text is no failure; it just falls through to the next test. The document
// may be absent, in which case the name alone decides.
std::optional<ExportStore> recognize_export_store(const std::optional<Json>& document, std::string_view file_name) {
  if (document && document->is_object()) {
    if (const Json* source = find_member(*document, "source"); source != nullptr && source->is_string()) {
      const auto& text = source->get_ref<const std::string&>();
      if (text == "epic-library-service") return ExportStore::Epic;
      if (text == "ubisoft-ubiconnect-entitlements") return ExportStore::Ubisoft;
      if (text == "ea-juno-entitlements") return ExportStore::Ea;
    }
  }
  const std::string lower = ascii_lower(file_name);
  if (lower.find("epic-library") != std::string::npos) return ExportStore::Epic;
  if (lower.find("ubisoft-library") != std::string::npos) return ExportStore::Ubisoft;
  if (lower.find("ea-library") != std::string::npos) return ExportStore::Ea;
  if (document) {
    const Json* games = find_member(*document, "games");
    if (games != nullptr && games->is_array() && !games->empty() && games->front().is_object()) {
      const Json& first = games->front();
      // Only the first entry is looked at, and Epic is tested first, so an entry with both
      // "namespace" and "spaceId" counts as Epic.
      if (has_member(first, "catalogItemId") || has_member(first, "namespace")) return ExportStore::Epic;
      if (has_member(first, "spaceId")) return ExportStore::Ubisoft;
      if (has_member(first, "gameSlug") || has_member(first, "originOfferId")) return ExportStore::Ea;
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> export_number(const Json* value) {
  if (value == nullptr) return std::nullopt;
  // Must precede the signed test: the JSON library also calls unsigned values integers, and those
  // above the signed range would not survive the conversion to int64.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    const auto signed_value = value->get<std::int64_t>();
    if (signed_value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(signed_value);
  }
  if (value->is_string()) return parse_digits(value->get_ref<const std::string&>());
  // Fractional numbers end here too, so 12.0 gives nothing although 12 and "12" give 12.
  return std::nullopt;
}

std::optional<ImportedGame> imported_game_from_entry(const Json& entry, ExportStore store) {
  if (!entry.is_object()) return std::nullopt;
  // Only a literal false rejects the entry. A missing member, null, 0 or the text "false" lets it
  // through.
  if (const Json* resolved = find_member(entry, "resolved"); resolved != nullptr && *resolved == Json(false)) {
    return std::nullopt;
  }
  std::string source_id;
  const std::string name = member_text(entry, "name");
  switch (store) {
    case ExportStore::Epic: {
      const std::string name_space = member_text(entry, "namespace");
      const std::string item = member_text(entry, "catalogItemId");
      // Without an item id the name stands in and the namespace is ignored.
      if (item.empty()) {
        source_id = name;
      } else {
        source_id = name_space.empty() ? item : fmt::format("{}:{}", name_space, item);
      }
      break;
    }
    case ExportStore::Ubisoft:
      source_id = member_text(entry, "spaceId");
      break;
    case ExportStore::Ea:
      // The first non-empty member wins, so the name becomes the id only when slug and offer id
      // are both missing or empty.
      for (const char* key : {"gameSlug", "originOfferId", "name"}) {
        source_id = member_text(entry, key);
        if (!source_id.empty()) break;
      }
      break;
  }
  // A name is required for every store, even when the entry has a good id.
  if (name.empty() || source_id.empty()) return std::nullopt;

  ImportedGame game;
  game.source = std::string(store_key(store));
  game.source_id = std::move(source_id);
  game.title = name;
  if (auto appid = export_number(find_member(entry, "steamAppId"))) {
    game.steam_app_id = static_cast<std::uint32_t>(*appid & 0xFFFFFFFFu);
  }
  game.playtime_minutes = export_number(find_member(entry, "playtimeMinutes"));
  game.owned = true;
  return game;
}

Expected<ExportEntries, ExportError> read_export_text(std::string_view text, std::string_view file_name) {
  std::optional<Json> document;
  std::string parse_error;
  try {
    // Copying or writing a value recurses once a level: whatever nests
    // deeper than the bound is left out as it is parsed, so that the tree
    // kept is never deeper. The parser with a callback is many times slower,
    // so only a file that nests that deep is read with it.
    if (json_nesting(text, kMaxOutsideJsonDepth).depth <= kMaxOutsideJsonDepth) {
      document = Json::parse(text);
    } else {
      document = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
        return depth <= static_cast<int>(kMaxOutsideJsonDepth);
      });
    }
  } catch (const Json::exception& error) {
    parse_error = error.what();
  }
  auto store = recognize_export_store(document, file_name);
  if (!store) return make_unexpected(ExportError{ExportErrorKind::Unrecognised, std::string(kUnrecognised)});
  if (!document) {
    return make_unexpected(ExportError{ExportErrorKind::NotJson, fmt::format("JSON 解析失败：{}", parse_error)});
  }
  const Json* games = find_member(*document, "games");
  if (games == nullptr || !games->is_array()) {
    return make_unexpected(ExportError{ExportErrorKind::NoGamesArray, std::string(kNoGamesArray)});
  }

  ExportEntries entries;
  for (const Json& entry : *games) {
    if (auto game = imported_game_from_entry(entry, *store)) {
      entries.games.push_back(std::move(*game));
    } else {
      ++entries.skipped;
    }
  }
  return entries;
}

ImportOutcome import_export_files(const std::vector<std::string>& paths) {
  ImportOutcome outcome;
  // A file that gave nothing: its note belongs to no platform.
  auto warn = [&outcome](std::string line, std::string note) {
    outcome.file_lines.push_back(std::move(line));
    outcome.file_notes.push_back(SourceNote{NoteKind::Warning, std::move(note), {}, {}});
  };
  for (const std::string& path : paths) {
    const std::string name = file_name_of(path);
    auto text = read_file_limited(path_from_utf8(path), kJsonFileCap);
    if (!text && text.error().left_out) {
      // A named pipe, a device or a huge file: named with the reason.
      warn(fmt::format("{}：{}", name, text.error().message),
           fmt::format("导入 {}：没有读这个文件（{}）。请选择导出工具生成的 JSON 文件。", name, text.error().message));
      continue;
    }
    if (!text) {
      warn(fmt::format("{}：读不到", name),
           fmt::format("导入 {}：读不到这个文件，它可能已被移动、删除，或没有读取权限。请重新选择导出文件。", name));
      continue;
    }
    if (!is_valid_utf8(*text)) {
      warn(fmt::format("{}：读不到", name),
           fmt::format("导入 {}：这不是平台库导出文件（内容不是 UTF-8 文本）。请选择导出工具生成的 JSON 文件。", name));
      continue;
    }
    auto entries = read_export_text(*text, name);
    if (!entries) {
      std::string note;
      switch (entries.error().kind) {
        case ExportErrorKind::Unrecognised:
          note = fmt::format("导入 {}：这不是认得的平台库导出文件（认得 Epic、Ubisoft、EA 的导出）。"
                             "请选择导出工具生成的 JSON 文件。",
                             name);
          break;
        case ExportErrorKind::NotJson:
          note = fmt::format("导入 {}：文件内容不是完整的 JSON，可能导出没有完成或文件已损坏。请重新导出后再导入。",
                             name);
          break;
        case ExportErrorKind::NoGamesArray:
          note = fmt::format("导入 {}：文件里没有游戏列表，不像是平台库导出文件。请选择导出工具生成的 JSON 文件。", name);
          break;
      }
      warn(fmt::format("{}：{}", name, entries.error().text), std::move(note));
      continue;
    }
    outcome.file_lines.push_back(fmt::format("{}：{} 条", name, entries->games.size()));
    std::string read = fmt::format("导入 {}：读到 {} 个游戏", name, entries->games.size());
    if (entries->skipped > 0) read += fmt::format("（跳过 {} 条不完整的条目）", entries->skipped);
    // The entries of one file are of one store; a file that gave none belongs to no platform.
    std::string source = entries->games.empty() ? std::string() : entries->games.front().source;
    outcome.file_notes.push_back(SourceNote{NoteKind::Info, std::move(read), std::move(source), {}});
    outcome.skipped += entries->skipped;
    for (auto& game : entries->games) outcome.games.push_back(std::move(game));
  }
  return outcome;
}

}  // namespace zf::platforms
