#include "core/steam/root.hpp"

#include <filesystem>

#include "core/steam/root_places.hpp"
#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

void add_candidate(std::vector<RootCandidate>& list, std::string_view text, RootSource source) {
  if (text.empty()) return;
  std::string path = normalize_root_path(text);
  if (path.empty()) return;
  const std::string lowered = ascii_lower(path);
  for (const auto& existing : list) {
    if (ascii_lower(existing.path) == lowered) return;
  }
  list.push_back(RootCandidate{std::move(path), source});
}

// The platform's path join: one separator between the two parts.
std::string join(std::string_view base, std::string_view leaf) {
  std::string out(base);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  out += leaf;
  return out;
}

}  // namespace

std::string_view to_string(RootSource source) {
  switch (source) {
    case RootSource::Env:
      return "env";
    case RootSource::Platform:
      return "platform";
    case RootSource::Registry:
      return "registry";
    case RootSource::Chosen:
      return "chosen";
    case RootSource::Demo:
      return "demo";
  }
  return "platform";
}

std::optional<std::string> home_dir() {
  if (auto home = env_var_nonblank("HOME")) return home;
  return env_var_nonblank("USERPROFILE");
}

std::string normalize_root_path(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  // Runs after the backslash pass, so separators that come from HOME are kept as they are. Runs
  // before folding, so a HOME ending in "/" leaves no double slash behind.
  if (!out.empty() && out.front() == '~') {
    if (auto home = env_var("HOME")) out.replace(0, 1, *home);
  }
  // Folding "//" once per pass until none is left is the same as collapsing
  // every run of slashes to one.
  std::string folded;
  folded.reserve(out.size());
  for (char c : out) {
    if (c == '/' && !folded.empty() && folded.back() == '/') continue;
    folded += c;
  }
  while (folded.size() > 1 && folded.back() == '/') folded.pop_back();
  return folded;
}

std::vector<RootCandidate> root_candidates(bool has_home, const std::optional<std::string>& home) {
  std::vector<RootCandidate> list;
  for (const char* name : {"STEAM_ROOT", "STEAM_PATH"}) {
    if (auto value = env_var_nonblank(name)) add_candidate(list, *value, RootSource::Env);
  }
  if (has_home) {
    const auto x86 = env_var("ProgramFiles(x86)");
    add_candidate(list, join(x86 ? *x86 : "C:/Program Files (x86)", "Steam"), RootSource::Platform);
    const auto program_files = env_var("ProgramFiles");
    add_candidate(list, join(program_files ? *program_files : "C:/Program Files", "Steam"), RootSource::Platform);
    // No fallback here: without LOCALAPPDATA the entry is left out, while the two folders above
    // have a fixed default path.
    if (auto local = env_var_nonblank("LOCALAPPDATA")) add_candidate(list, join(*local, "Steam"), RootSource::Platform);
    if (home) {
      for (std::string_view leaf : home_steam_folders()) add_candidate(list, join(*home, leaf), RootSource::Platform);
    }
  }
  for (const auto& candidate : system_root_candidates()) {
    add_candidate(list, candidate.path, candidate.source);
  }
  return list;
}

RootMarkers score_root(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path base = path_from_utf8(path);
  RootMarkers result;
  auto found = [&](const char* name, std::uint32_t points) {
    result.markers.emplace_back(name);
    result.score += points;
  };
  if (is_regular_file_at(base / "config/loginusers.vdf")) found("loginusers.vdf", 3);
  // Either location counts, but both together still give 2.
  if (is_regular_file_at(base / "config/libraryfolders.vdf") || is_regular_file_at(base / "steamapps/libraryfolders.vdf")) {
    found("libraryfolders.vdf", 2);
  }
  if (is_regular_file_at(base / "appcache/appinfo.vdf")) found("appinfo.vdf", 1);
  if (is_directory_at(base / "userdata")) found("userdata/", 2);
  // Must be tested last, because it depends on the sum so far: libraryfolders.vdf alone gives 2 +
  // 1 = 3, while loginusers.vdf already gives 3 and gets nothing more for its parent folder.
  if (result.score <= 2 && is_directory_at(base / "config")) found("config/", 1);
  return result;
}

Expected<SteamRoot, CommandError> discover_steam_root(const std::optional<std::string>& chosen) {
  if (chosen && !chosen->empty() && !env_var_nonblank("STEAM_ROOT")) {
    std::string path = normalize_root_path(*chosen);
    if (score_root(path).score > 0) return SteamRoot{std::move(path), RootSource::Chosen};
  }
  const auto home = home_dir();
  const auto candidates = root_candidates(home.has_value(), home);
  const RootCandidate* best = nullptr;
  std::uint32_t best_score = 0;
  for (const auto& candidate : candidates) {
    const auto markers = score_root(candidate.path);
    if (markers.score == 0) continue;
    if (!best || markers.score > best_score) {
      best = &candidate;
      best_score = markers.score;
    }
  }
  if (!best) return make_unexpected(CommandError{"steam_root_not_found", std::string(kSteamRootNotFoundDetail)});
  return SteamRoot{best->path, best->source};
}

Json steam_root_json(const SteamRoot& root) {
  const auto markers = score_root(root.path);
  Json info = Json::object();
  info["path"] = utf8_lossy(root.path);
  info["source"] = to_string(root.source);
  Json marker_json = Json::object();
  marker_json["score"] = markers.score;
  marker_json["markers"] = markers.markers;
  info["markers"] = std::move(marker_json);
  return info;
}

Expected<Json, CommandError> steam_root_info(const std::optional<std::string>& chosen) {
  auto root = discover_steam_root(chosen);
  if (!root) return make_unexpected(root.error());
  return steam_root_json(*root);
}

}  // namespace zf::steam
