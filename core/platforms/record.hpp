#pragma once
// The record of every game that does not come from the local Steam library,
// the entry of a library-export file, and what one source reader returns.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"

namespace zf::platforms {

// The launcher that installed a game on this computer, and what its launch
// address needs, all as the launcher's own files give them.
enum class Launcher { EpicLauncher, Legendary, Heroic, GogGalaxy, Xbox, Battlenet, Amazon, Itch, Lutris, Ea, Ubisoft };

// Which of Heroic's stores holds a Heroic install (its launch address names
// the runner).
enum class HeroicRunner { Legendary, Gog, Nile };

struct LauncherInstall {
  Launcher launcher = Launcher::EpicLauncher;
  // The Epic catalogue namespace and item id; for an Xbox install the
  // package family name (namespace) and the application id (item).
  std::string catalog_namespace;  // may be empty
  std::string catalog_item;       // may be empty
  // The launcher's own id of the game: the Epic app name, the GOG product
  // id, the Battle.net product code, the Amazon product id, the itch cave
  // id, the Lutris game id, the EA offer ids, the Ubisoft install id.
  std::string app_name;  // never empty
  HeroicRunner runner = HeroicRunner::Legendary;

  bool operator==(const LauncherInstall&) const = default;
};

struct PlatformGame {
  std::string media_key;  // source key, "|", source id
  std::string source;
  std::string source_id;
  std::string title;  // may be empty
  std::optional<bool> owned;
  std::optional<std::uint64_t> playtime_minutes;
  std::optional<std::string> cover_url;
  std::optional<bool> steam_owned;
  std::optional<std::uint32_t> steam_app_id;
  std::optional<std::string> steam_match_name;
  // "exact" (steam_owned is then true or false) or "likely" (steam_owned is
  // none: only a part of the title names the Steam game); none without a match.
  std::optional<std::string> steam_match;
  // A second title the source gives (the Xbox catalogue's English title),
  // tried when the first does not match for certain. Not in the JSON.
  std::string second_title;
  // Set only by the local launcher readers, for a game installed here.
  std::optional<LauncherInstall> install;
  // When the game last ran, as "YYYY-MM-DDTHH:MM:SSZ" (UTC), where the
  // launcher keeps it.
  std::optional<std::string> last_played_at;
  // The install folder and its size in bytes as the launcher records them.
  std::optional<std::filesystem::path> install_dir;
  std::optional<std::uint64_t> size_on_disk;
  // The user's own marks in the launchers that keep them (Lutris's
  // categories, GOG GALAXY's tags and hidden flag): the tag names in the
  // launcher's order without repeats, and whether the game is a favourite or
  // hidden there, none where the launcher keeps no such mark. `marks_by`
  // names those launchers in order (empty: no launcher keeps marks of it).
  std::vector<std::string> tags;
  std::optional<bool> favorite;
  std::optional<bool> hidden;
  std::vector<Launcher> marks_by;
  // A cover picture a launcher keeps on this computer, found by its reader
  // inside the launcher's own art folder (`cover_folder`); served by the
  // native side under the record's media key. Not in the JSON.
  std::optional<std::filesystem::path> cover_file;
  std::optional<std::filesystem::path> cover_folder;

  bool operator==(const PlatformGame&) const = default;
};

// One entry of a library-export file, before it becomes a PlatformGame.
struct ImportedGame {
  std::string source;
  std::string source_id;
  std::string title;
  std::optional<std::uint32_t> steam_app_id;
  std::optional<std::uint64_t> playtime_minutes;
  std::optional<std::string> cover_url;
  std::optional<bool> owned;

  bool operator==(const ImportedGame&) const = default;
};

// Whether a note only says what was read (a folder, an address, a count) or
// tells of something that went wrong, which the user may act on.
enum class NoteKind { Info, Warning };

// One line the user reads about a source: in plain words what happened and
// what to do. `source` is the platform key of the records it speaks of
// ("epic", an imported file's store), empty for a note about a chosen file
// that gave no records. `detail` (a folder, an address, a library's error
// text) is for the log line only; the page never shows it.
struct SourceNote {
  NoteKind kind = NoteKind::Info;
  std::string text;
  std::string source;
  std::string detail;

  bool operator==(const SourceNote&) const = default;
};

// Records in the reader's order and a one-line note (possibly empty) on what
// was read or what went wrong, with its kind, and the technical detail of the
// note for the log line. The notes reach the log line and, when asked for,
// the page.
struct SourceBatch {
  std::vector<PlatformGame> games;
  std::string note;
  NoteKind note_kind = NoteKind::Info;
  std::string note_detail;
  // The platform key the note speaks of, where the assembly cannot tell it
  // (one reader of several launchers); empty otherwise.
  std::string note_source;
};

// Adds `batch`'s note and detail to those of `into`, each after a "；" when
// `into` has one already: the one note of a reader that reads several
// folders. The games are left to the reader.
void append_note(SourceBatch& into, const SourceBatch& batch);

// "info" or "warning".
std::string_view note_kind_key(NoteKind kind);

// {"text": ..., "kind": "info" | "warning", "source": key or null}; the
// detail stays out.
Json to_json(const SourceNote& note);

// A note's line in the log: the text, and the detail in brackets after it
// when there is one.
std::string log_text(const SourceNote& note);

// The installedBy key: "epic", "legendary", "heroic", "gog", "xbox",
// "battlenet", "amazon", "itch", "lutris", "ea" or "ubisoft".
std::string_view launcher_key(Launcher launcher);

// "legendary", "gog" or "nile", as Heroic's launch address names them.
std::string_view heroic_runner_key(HeroicRunner runner);

// "<source>|<sourceId>".
std::string make_media_key(std::string_view source, std::string_view source_id);

// The JSON object of mediaKey, source, sourceId, title, owned,
// playtimeMinutes, coverUrl, steamOwned, steamAppId, steamMatchName,
// steamMatch, installedBy (launcher_key of the install), lastPlayedAt, installDir
// (UTF-8), sizeOnDisk, tags (an array, empty when none), favorite, hidden and
// marksBy (an array of launcher_key), absent values as null.
Json to_json(const PlatformGame& game);
Json to_json(const std::vector<PlatformGame>& games);

// The text of a JSON object member as the launcher and export readers see it:
// a string unchanged, a number its decimal text as the JSON library writes it,
// anything else (or no such member, or `object` not being an object) "".
std::string member_text(const Json& object, std::string_view key);

// The member `key` of `object` when `object` is an object holding it.
const Json* find_member(const Json& object, std::string_view key);

// True when the entry's "is_dlc" member is the boolean true (Legendary's and
// Heroic's install lists).
bool marked_dlc(const Json& entry);

// "YYYY-MM-DDTHH:MM:SSZ" of a Unix time; none for 0, negative times and
// times past the year 9999.
std::optional<std::string> utc_text_of_unix(std::int64_t seconds);

// The UTC form of a launcher's time text: "YYYY-MM-DD", a "T" or a blank,
// "HH:MM:SS", optional fractional seconds and an optional "Z" or "+hh:mm" /
// "-hh:mm" offset (none means UTC); none for anything else.
std::optional<std::string> utc_text_of_timestamp(std::string_view text);

// Parses JSON text without throwing; none when the text is not JSON (invalid
// UTF-8 included).
std::optional<Json> parse_json(std::string_view text);

}  // namespace zf::platforms
