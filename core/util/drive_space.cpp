#include "core/util/drive_space.hpp"

#include <system_error>

#include <fmt/format.h>

namespace zf {

Expected<DriveSpace, std::string> measure_drive(const std::filesystem::path& folder, std::string_view shown) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  // The library reports a figure it could not get as the largest value.
  if (error || space.capacity == static_cast<std::uintmax_t>(-1)) {
    return make_unexpected(
        fmt::format("无法读取 {} 所在磁盘的空间：{}", shown, error ? error.message() : std::string("未知")));
  }
  return DriveSpace{space.capacity, space.available};
}

}  // namespace zf
