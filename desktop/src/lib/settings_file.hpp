#pragma once
// The program's one settings file, settings.json in program_data_dir()
// (private_file.hpp): what the page and the windows keep between runs and
// share between the window and the browser mode. The file is owner-only and
// replaced whole (a temporary file renamed over it) under a lock file beside
// it, and every change reads the file again under that lock, so two
// processes changing different keys at once keep both changes.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/util/json.hpp"
#include "core/util/result.hpp"

namespace zf {

// What a key's value may be.
enum class SettingKind {
  NullableText,  // a string or null
  TextList,      // an array of strings (kept in order, repeats dropped)
  Theme,         // "dark", "light", "system" or null
  SteamId,       // an individual account's SteamID64 as decimal text, or null
};

struct SettingKey {
  std::string_view name;
  SettingKind kind;
};

// Every key of the file, in the order the `settings` command answers them.
// A new key is one row here (its default follows from its kind: null or an
// empty list).
//   steamRoot   the Steam folder the user chose (steam_root_setting.hpp)
//   favourites  the page's favourite games: "steam:<appid>" or a platform mediaKey
//   hidden      the games the page hides, keyed the same way
//   theme       the page's theme, mirrored so the windows open in it
//   steamAccount  the Steam account whose files are shown (steam_account_setting.hpp)
inline constexpr SettingKey kSettingKeys[] = {
    {"steamRoot", SettingKind::NullableText},
    {"favourites", SettingKind::TextList},
    {"hidden", SettingKind::TextList},
    {"theme", SettingKind::Theme},
    {"steamAccount", SettingKind::SteamId},
};

// The object of every key with its default.
Json default_settings();

// Checks a partial settings object before anything is written: it must be an
// object whose keys are all in kSettingKeys, each value of its key's kind.
// The error is the reason text of an argument error, naming the key.
Expected<void, std::pair<std::string, std::string>> check_settings_changes(const Json& changes);

struct LoadedSettings {
  Json values;  // every key of kSettingKeys, in table order
  // Set when the file was damaged: it was moved aside to settings.json.bad
  // and the defaults are in use. A line for the user, in Chinese.
  std::optional<std::string> note;
};

class SettingsFile {
 public:
  // The file `settings.json` in `folder` (created owner-only when written).
  explicit SettingsFile(std::filesystem::path folder);

  // The file in program_data_dir(); fails when that folder is unknown.
  static Expected<SettingsFile, std::string> in_program_folder();

  const std::filesystem::path& path() const { return path_; }

  // The stored settings over the defaults. A missing file gives the
  // defaults; a file that is not a JSON object (or not the user's own) is
  // moved aside and gives the defaults with a note; a key of the wrong kind
  // gives that key's default.
  LoadedSettings read() const;

  // Lays `changes` (already accepted by check_settings_changes) over the
  // stored settings under the lock and writes the file; keys the file holds
  // that this program does not know are kept. Returns the settings as now
  // stored, or a readable reason when the lock or the write failed (the
  // file is then as before).
  Expected<LoadedSettings, std::string> update(const Json& changes) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::filesystem::path lock_path_;
};

}  // namespace zf
