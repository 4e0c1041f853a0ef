#pragma once
// The release manifest a channel publishes: the newest version, its notes and
// date, and one signed package per target platform.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.hpp"
#include "desktop/src/updater/semver.hpp"

namespace zf::updater {

struct PlatformPackage {
  std::string url;        // address of the package
  std::string signature;  // base64 of the minisign signature file
};

struct ReleaseManifest {
  std::string version;  // as written
  SemVer semver;        // `version` parsed
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // as written; known to be RFC 3339
  std::map<std::string, PlatformPackage, std::less<>> platforms;
};

// Parses the manifest JSON: "version" (required, Semantic Versioning, an
// optional leading "v" is dropped), "notes" (optional text), "pub_date"
// (optional RFC 3339 date-time; a value that does not parse is an error),
// "platforms" (required object; each entry an object with the texts "url"
// and "signature"). Null counts as absent for the optional members. The error
// text says what is wrong without quoting the manifest.
Expected<ReleaseManifest, std::string> parse_release_manifest(std::string_view json_text);

// True for an RFC 3339 date-time such as "2026-12-01T08:30:00Z" or
// "2026-12-01T08:30:00.5+08:00" (a space or a lower-case "t" may separate
// date and time), with every field in range.
bool is_rfc3339_date_time(std::string_view text);

// The manifest key of the platform this program was built for, such as
// "linux-x86_64" or "windows-x86_64".
std::string_view current_platform_key();

}  // namespace zf::updater
