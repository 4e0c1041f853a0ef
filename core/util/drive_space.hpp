#pragma once
// The size and free space of the drive that holds a folder, as the storage
// figures show them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf {

struct DriveSpace {
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;  // available to this user

  bool operator==(const DriveSpace&) const = default;
};

// Measures the drive holding `folder`. Fails, when the folder is missing (or
// is no folder) or its drive does not answer, with the Chinese note the storage figures show,
// which names the folder as `shown` (the text the list gives it).
Expected<DriveSpace, std::string> measure_drive(const std::filesystem::path& folder, std::string_view shown);

}  // namespace zf
