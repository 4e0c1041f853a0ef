#include "core/util/drive_space.hpp"

#include <system_error>

#include <fmt/format.h>

namespace zf {

Expected<DriveSpace, std::string> measure_drive(const std::filesystem::path& folder, std::string_view shown) {
  const auto note = [shown](std::string_view reason) {
    return fmt::format("无法读取 {} 所在磁盘的空间：{}", shown, reason);
  };
  std::error_code error;
  // Asked first: on Windows the library measures the folder's parent, so a
  // folder that is gone would still get its drive's figures.
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (status.type() == std::filesystem::file_type::not_found) return make_unexpected(note("文件夹不存在"));
  if (error) return make_unexpected(note(error.message()));
  if (!std::filesystem::is_directory(status)) return make_unexpected(note("不是文件夹"));
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  // The library reports a figure it could not get as the largest value.
  if (error || space.capacity == static_cast<std::uintmax_t>(-1)) {
    return make_unexpected(note(error ? error.message() : std::string("未知")));
  }
  return DriveSpace{space.capacity, space.available};
}

}  // namespace zf
