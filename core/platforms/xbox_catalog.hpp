#pragma once
// The Xbox catalogue shipped in the assets folder ("xbox-index.json"):
// {"items": [{"id", "t", "e", "cv", "cvl"}, ...]}.
#include <filesystem>
#include <string_view>

#include "core/platforms/record.hpp"

namespace zf::platforms {

inline constexpr std::string_view kXboxIndexFileName = "xbox-index.json";

// The records of an index text; `file_label` names the file in the note
// (count, parse failure or unexpected structure). Pure.
SourceBatch parse_xbox_catalog(std::string_view text, std::string_view file_label);

// Reads "<assets>/xbox-index.json"; a file that cannot be read gives an empty
// batch without note.
SourceBatch read_xbox_catalog(const std::filesystem::path& assets_dir);

}  // namespace zf::platforms
