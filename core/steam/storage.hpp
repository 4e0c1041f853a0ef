#pragma once
// Where the Steam library's games take room: every library folder with its
// drive's total and free bytes, and the installed games in it with their
// sizes from their manifests.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zf::steam {

struct StorageFolder {
  std::string path;  // as the folder list writes it
  std::optional<std::uint64_t> total_bytes;  // of the drive holding it; none when it cannot be measured
  std::optional<std::uint64_t> free_bytes;   // available to this user
  std::vector<std::uint32_t> games;          // installed there, ascending
  std::uint64_t games_bytes = 0;             // their sizes on disk, summed
};

struct StorageReport {
  std::vector<StorageFolder> folders;  // in the library's folder order
  std::vector<std::string> notes;      // one per folder that could not be measured, in Chinese
};

// Never fails: a folder whose drive cannot be measured (missing, not
// reachable) keeps its games with none for its figures, and a note names it.
StorageReport read_storage(const std::filesystem::path& steam_root);

}  // namespace zf::steam
