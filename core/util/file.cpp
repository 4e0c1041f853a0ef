#include "core/util/file.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/util/read_only_file.hpp"
#include "core/util/skipped_files.hpp"

namespace zf {

namespace {

FileError left_out(const std::filesystem::path& path, std::string reason) {
  note_skipped_file(path, reason);
  return FileError{std::move(reason), true};
}

}  // namespace

std::string over_cap_text(std::uint64_t cap) { return fmt::format("超过 {} 字节上限", cap); }

bool is_readable_regular_file(const std::filesystem::path& path) {
  const auto kind = file_kind_at(path);
  if (!kind) return false;
  if (*kind == FileKind::Regular) return true;
  if (*kind == FileKind::Other) note_skipped_file(path, kNotRegularFile);
  return false;
}

Expected<std::string, FileError> read_file_limited(const std::filesystem::path& path, std::uint64_t limit) {
  // Looked at before opening: opening a device can have effects of its own.
  const auto kind = file_kind_at(path);
  if (!kind) return make_unexpected(FileError{kind.error()});
  if (*kind == FileKind::Directory) return make_unexpected(FileError{"Is a directory"});
  if (*kind != FileKind::Regular) return make_unexpected(left_out(path, kNotRegularFile));
  // The second look sees what was really opened, should the file have been
  // swapped for a named pipe since the first.
  auto file = ReadOnlyFile::open(path);
  if (!file) return make_unexpected(FileError{file.error()});
  if (file->kind() != FileKind::Regular) return make_unexpected(left_out(path, kNotRegularFile));
  if (file->size() > limit) return make_unexpected(left_out(path, over_cap_text(limit)));
  std::string data;
  data.resize(static_cast<size_t>(file->size()));
  size_t filled = 0;
  for (;;) {
    if (filled == data.size()) {
      // The whole expected length is in. Probe with a small buffer instead of
      // growing the string, so an unchanged file costs one more read call and
      // no copy; a file that grew since it was opened keeps being read in
      // steps.
      char probe[4096];
      const auto n = file->read_some(probe, sizeof probe);
      if (!n) return make_unexpected(FileError{n.error()});
      if (*n == 0) break;
      if (data.size() + *n > limit) return make_unexpected(left_out(path, over_cap_text(limit)));
      data.append(probe, *n);
      filled = data.size();
      data.resize(std::min<std::uint64_t>(limit, data.size() + 65536));
      continue;
    }
    const auto n = file->read_some(data.data() + filled, data.size() - filled);
    if (!n) return make_unexpected(FileError{n.error()});
    if (*n == 0) break;
    filled += *n;
  }
  data.resize(filled);
  return data;
}

Expected<std::string, FileError> read_file(const std::filesystem::path& path) {
  return read_file_limited(path, kKeyValuesFileCap);
}

bool is_regular_file_at(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool is_directory_at(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace zf
