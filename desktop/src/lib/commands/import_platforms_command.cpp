#include <fmt/format.h>

#include "core/platforms/collect.hpp"
#include "core/platforms/export_import.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/commands/platform_collection.hpp"

namespace zf {

Expected<ImportPlatformsArgs, std::string> decode_import_platforms_args(const Json& args, std::string_view command) {
  auto paths = decode_text_list(args, command, "paths");
  if (!paths) return make_unexpected(std::move(paths.error()));
  auto platforms = decode_platforms_args(args, command);
  if (!platforms) return make_unexpected(std::move(platforms.error()));
  return ImportPlatformsArgs{std::move(*paths), std::move(platforms->gog_username), platforms->answer};
}

CommandOutcome run_import_platforms(const ImportPlatformsArgs& args, const DispatchEnvironment&) {
  const PlatformsAnswer answer = args.answer;
  const platforms::ImportOutcome imported = platforms::import_export_files(args.paths);
  const platforms::PlatformCollection collection = collect_for_command(args.gog_username, imported.games);

  std::vector<std::string> lines;
  lines.push_back(fmt::format("[Zenfold] platforms(import): {} 条（{}）｜导入 {} 跳过 {}", collection.games.size(),
                              platforms::join_notes(collection.notes), imported.games.size(), imported.skipped));
  for (const std::string& file_line : imported.file_lines) lines.push_back(fmt::format("[Zenfold]   导入 {}", file_line));
  if (answer == PlatformsAnswer::GamesOnly) return success_of(platforms::to_json(collection.games), std::move(lines));
  // The user learns of every chosen file how it went (how many games it gave,
  // or why it gave nothing), after the sources' own notes.
  Json notes = platforms::to_json(collection.notes);
  for (const platforms::SourceNote& note : imported.file_notes) notes.push_back(platforms::to_json(note));
  Json out = Json::object();
  out["games"] = platforms::to_json(collection.games);
  out["notes"] = std::move(notes);
  return success_of(out, std::move(lines));
}

}  // namespace zf
