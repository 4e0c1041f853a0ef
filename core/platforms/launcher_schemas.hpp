#pragma once
// The tables of the launchers' SQLite databases as the launchers create them,
// for what writes such a database (the readers' tests, the demo machine).
// The readers never run these: they read named columns of whatever is there.
#include <string_view>

namespace zf::platforms {

// The itch app's butler.db, as butler's models declare it (database/models).
inline constexpr std::string_view kItchButlerSchema =
    "CREATE TABLE caves(id TEXT PRIMARY KEY, game_id INTEGER, external_game_id INTEGER, upload_id INTEGER,"
    " build_id INTEGER, installed_at DATETIME, last_touched_at DATETIME, seconds_run INTEGER, verdict TEXT,"
    " installed_size INTEGER, install_location_id TEXT, install_folder_name TEXT, custom_install_folder TEXT,"
    " pinned INTEGER);"
    "CREATE TABLE games(id INTEGER PRIMARY KEY, url TEXT, title TEXT, short_text TEXT, type TEXT,"
    " classification TEXT, cover_url TEXT, still_cover_url TEXT, created_at DATETIME, published_at DATETIME);"
    "CREATE TABLE install_locations(id TEXT PRIMARY KEY, path TEXT);";

// GOG Galaxy 2.0's galaxy-2.0.db (after 2.0.44 dropped GameLinks), reduced to
// the tables and columns read plus a few; Galaxy runs it in WAL mode.
inline constexpr std::string_view kGogGalaxySchema =
    "CREATE TABLE LibraryReleases(id INTEGER PRIMARY KEY, userId INTEGER, releaseKey TEXT, acquisitionDate TEXT);"
    "CREATE TABLE ProductPurchaseDates(id INTEGER PRIMARY KEY, gameReleaseKey TEXT, purchaseDate TEXT, userId INTEGER);"
    "CREATE TABLE GamePieceTypes(id INTEGER PRIMARY KEY, type TEXT);"
    "CREATE TABLE GamePieces(id INTEGER PRIMARY KEY, releaseKey TEXT, gamePieceTypeId INTEGER, userId INTEGER,"
    " value TEXT);"
    "CREATE TABLE GameTimes(userId INTEGER, releaseKey TEXT, minutesInGame INTEGER);"
    "CREATE TABLE LastPlayedDates(userId INTEGER, gameReleaseKey TEXT, lastPlayedDate TEXT);"
    "CREATE TABLE InstalledBaseProducts(productId INTEGER, installationPath TEXT, installationDate TEXT);"
    "CREATE TABLE UserReleaseTags(userId INTEGER, releaseKey TEXT, tag TEXT);"
    "CREATE TABLE UserReleaseProperties(userId INTEGER, releaseKey TEXT, isHidden INTEGER, isDlc INTEGER);";

// Amazon Games' GameInstallInfo.sqlite: its one table of installs.
inline constexpr std::string_view kAmazonGamesSchema =
    "CREATE TABLE DbSet(Id TEXT PRIMARY KEY, InstallDirectory TEXT, InstallDate TEXT, Installed INTEGER,"
    " ProductAsin TEXT, ProductTitle TEXT, ProductVersion TEXT);";

}  // namespace zf::platforms
