#pragma once
// Library-export files (Epic, Ubisoft, EA) that the user picks: recognising
// the store a file comes from and turning its `games` entries into
// ImportedGame values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/util/result.hpp"

namespace zf::platforms {

enum class ExportStore { Epic, Ubisoft, Ea };

// "epic", "ubisoft" or "ea".
std::string_view store_key(ExportStore store);

// The store of a file, from its `source` member, else its file name (ASCII
// case-insensitive "epic-library", "ubisoft-library", "ea-library"), else the
// members of its first entry. `document` is the parsed text, when it parsed.
std::optional<ExportStore> recognize_export_store(const std::optional<Json>& document, std::string_view file_name);

// A non-negative JSON integer, or a text of decimal digits with an optional
// leading "+" that fits 64 bits; anything else is none.
std::optional<std::uint64_t> export_number(const Json* value);

// The entry as an ImportedGame of `store`, or none when it is skipped (not an
// object, empty title or id, or `resolved` false).
std::optional<ImportedGame> imported_game_from_entry(const Json& entry, ExportStore store);

struct ExportEntries {
  std::vector<ImportedGame> games;
  std::size_t skipped = 0;
};

enum class ExportErrorKind { Unrecognised, NotJson, NoGamesArray };

struct ExportError {
  ExportErrorKind kind = ExportErrorKind::Unrecognised;
  std::string text;  // for the file's log line
};

// Recognises and reads the text of one export file. The error tells whether
// the file was not recognised, is not JSON, or has no `games` array. Pure;
// the text is parsed once.
Expected<ExportEntries, ExportError> read_export_text(std::string_view text, std::string_view file_name);

struct ImportOutcome {
  std::vector<ImportedGame> games;
  std::size_t skipped = 0;
  std::vector<std::string> file_lines;  // one per path, in order, for the log
  // One per path, in order, for the user: what the file gave (its source the
  // store of its entries), or in plain words why it gave nothing and what to
  // do (no source).
  std::vector<SourceNote> file_notes;
};

// Reads every path in order. A file that cannot be read, is not recognised or
// holds no games list only gives its line and its warning.
ImportOutcome import_export_files(const std::vector<std::string>& paths);

}  // namespace zf::platforms
