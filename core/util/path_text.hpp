#pragma once
// Paths and UTF-8 text.
//
// The program's texts (JSON, environment values, log lines) are UTF-8; a path
// holds the system's own form: bytes on Linux, UTF-16 on Windows. Every
// conversion between the two goes through these functions. On Windows,
// path(std::string) and path.string() would use the ANSI code page instead,
// which cannot name D:/游戏 on most machines.
#include <filesystem>
#include <string>
#include <string_view>

namespace zf {

// A path from UTF-8 text. Invalid UTF-8 is kept as bytes on Linux and
// replaced by U+FFFD on Windows.
std::filesystem::path path_from_utf8(std::string_view text);

// The path as UTF-8 text. Bytes that are not UTF-8 (Linux) or lone
// surrogates (Windows) come out as U+FFFD.
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace zf
