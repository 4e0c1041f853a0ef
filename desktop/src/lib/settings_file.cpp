#include "desktop/src/lib/settings_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include "core/steam/account.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

// Far above any real file (tens of thousands of marked games), low enough
// that a planted huge file is not read into memory.
constexpr std::size_t kSettingsFileLimit = 4 * 1024 * 1024;
// How long a change waits for another process's change to finish.
constexpr std::chrono::milliseconds kLockWait{5000};

constexpr std::string_view kThemes[] = {"dark", "light", "system"};

const SettingKey* find_key(std::string_view name) {
  for (const auto& key : kSettingKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

Json default_of(SettingKind kind) { return kind == SettingKind::TextList ? Json::array() : Json(nullptr); }

// The value as stored for `kind`, or none when it is not of that kind.
std::optional<Json> normalised(SettingKind kind, const Json& value) {
  switch (kind) {
    case SettingKind::NullableText:
      if (value.is_null() || value.is_string()) return value;
      return std::nullopt;
    case SettingKind::Theme:
      if (value.is_null()) return value;
      if (value.is_string() && std::ranges::find(kThemes, value.get<std::string>()) != std::end(kThemes)) return value;
      return std::nullopt;
    case SettingKind::SteamId:
      if (value.is_null()) return value;
      if (value.is_string() && steam::account_id_of(value.get_ref<const std::string&>())) return value;
      return std::nullopt;
    case SettingKind::TextList: {
      if (!value.is_array()) return std::nullopt;
      Json list = Json::array();
      std::vector<std::string> seen;
      for (const auto& item : value) {
        if (!item.is_string()) return std::nullopt;
        const auto& text = item.get_ref<const std::string&>();
        if (std::ranges::find(seen, text) != seen.end()) continue;
        seen.push_back(text);
        list.push_back(text);
      }
      return list;
    }
  }
  return std::nullopt;
}

std::string_view kind_text(SettingKind kind) {
  switch (kind) {
    case SettingKind::NullableText:
      return "expected a string or null";
    case SettingKind::TextList:
      return "expected a sequence of strings";
    case SettingKind::Theme:
      return R"(expected "dark", "light", "system" or null)";
    case SettingKind::SteamId:
      return "expected an account's SteamID64 as a string, or null";
  }
  return "unexpected value";
}

// Every known key of `stored` that has its kind, over the defaults.
Json known_values(const Json& stored) {
  Json values = default_settings();
  for (const auto& key : kSettingKeys) {
    const auto it = stored.find(std::string(key.name));
    if (it == stored.end()) continue;
    if (auto value = normalised(key.kind, *it)) values[std::string(key.name)] = std::move(*value);
  }
  return values;
}

enum class FileState { Missing, Usable, Damaged };

struct StoredFile {
  FileState state = FileState::Missing;
  Json object = Json::object();
};

StoredFile read_stored(const fs::path& path) {
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (error || status.type() == fs::file_type::not_found) return {};
  const auto text = read_private_file(path, kSettingsFileLimit);
  if (!text) return {FileState::Damaged, Json::object()};
  Json parsed = Json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return {FileState::Damaged, Json::object()};
  return {FileState::Usable, std::move(parsed)};
}

std::string damaged_note(const fs::path& path) {
  return fmt::format("设置文件已损坏，已另存为 {}.bad，现在使用默认设置。", path.filename().string());
}

// Moves a damaged file aside (replacing an earlier one kept aside).
void keep_aside(const fs::path& path) {
  fs::path aside = path;
  aside += ".bad";
  std::error_code ignored;
  fs::rename(path, aside, ignored);
}

}  // namespace

Json default_settings() {
  Json values = Json::object();
  for (const auto& key : kSettingKeys) values[std::string(key.name)] = default_of(key.kind);
  return values;
}

Expected<void, std::pair<std::string, std::string>> check_settings_changes(const Json& changes) {
  if (!changes.is_object()) return make_unexpected(std::pair<std::string, std::string>{"", "expected a map"});
  for (const auto& [name, value] : changes.items()) {
    const SettingKey* key = find_key(name);
    if (!key) return make_unexpected(std::pair<std::string, std::string>{name, "unknown setting"});
    if (!normalised(key->kind, value)) {
      return make_unexpected(std::pair<std::string, std::string>{name, std::string(kind_text(key->kind))});
    }
  }
  return {};
}

SettingsFile::SettingsFile(fs::path folder)
    : folder_(std::move(folder)), path_(folder_ / "settings.json"), lock_path_(folder_ / "settings.json.lock") {}

Expected<SettingsFile, std::string> SettingsFile::in_program_folder() {
  auto folder = program_data_dir();
  if (!folder) return make_unexpected(folder.error());
  return SettingsFile(std::move(*folder));
}

LoadedSettings SettingsFile::read() const {
  StoredFile stored = read_stored(path_);
  if (stored.state != FileState::Damaged) return {known_values(stored.object), std::nullopt};
  // Moved aside under the lock, and only if it is still damaged then: a
  // change may have replaced it meanwhile.
  if (auto lock = lock_private_file(lock_path_, kLockWait)) {
    stored = read_stored(path_);
    if (stored.state != FileState::Damaged) return {known_values(stored.object), std::nullopt};
    keep_aside(path_);
  }
  return {default_settings(), damaged_note(path_)};
}

Expected<LoadedSettings, std::string> SettingsFile::update(const Json& changes) const {
  auto lock = lock_private_file(lock_path_, kLockWait);
  if (!lock) return make_unexpected(lock.error());
  StoredFile stored = read_stored(path_);
  std::optional<std::string> note;
  if (stored.state == FileState::Damaged) {
    keep_aside(path_);
    note = damaged_note(path_);
  }
  Json object = std::move(stored.object);
  for (const auto& [name, value] : changes.items()) {
    const SettingKey* key = find_key(name);
    if (!key) continue;
    if (auto stored_value = normalised(key->kind, value)) object[name] = std::move(*stored_value);
  }
  if (auto written = write_private_file(path_, object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
      !written) {
    return make_unexpected(written.error());
  }
  return LoadedSettings{known_values(object), std::move(note)};
}

}  // namespace zf
