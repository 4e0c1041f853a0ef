#include "desktop/src/updater/manifest.hpp"

#include <fmt/format.h>

#include "core/util/json.hpp"

namespace zf::updater {
namespace {

// Reads `count` digits at `pos`; false when any is missing or not a digit.
bool read_digits(std::string_view text, std::size_t pos, std::size_t count, int& value) {
  // Checked before any access, so callers may pass positions past the end. On failure value may
  // hold a partial number and must not be used.
  if (pos + count > text.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// The month must already be known to be 1 to 12, as it indexes the table.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 does not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The outer result tells a wrong type from success, and the inner optional tells whether there is
// a text. A JSON null counts as absent, while an empty string is kept as a present value.
Expected<std::optional<std::string>, std::string> optional_text(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return make_unexpected(fmt::format("release manifest member \"{}\" is not a string", key));
  return std::optional<std::string>{it->get<std::string>()};
}

}  // namespace

bool is_rfc3339_date_time(std::string_view text) {
  int year, month, day, hour, minute, second;
  // The shortest form, such as "2024-01-31T08:30:00Z", has 20 characters. This check also covers
  // the fixed positions read below, up to index 19.
  if (text.size() < 20) return false;
  if (!read_digits(text, 0, 4, year) || text[4] != '-' || !read_digits(text, 5, 2, month) || text[7] != '-' ||
      !read_digits(text, 8, 2, day)) {
    return false;
  }
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return false;
  if (!read_digits(text, 11, 2, hour) || text[13] != ':' || !read_digits(text, 14, 2, minute) || text[16] != ':' ||
      !read_digits(text, 17, 2, second)) {
    return false;
  }
  // The order matters: the month's range is tested before days_in_month uses it.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  // A second of 60 is a leap second.
  if (hour > 23 || minute > 59 || second > 60) return false;
  std::size_t pos = 19;
  if (text[pos] == '.') {
    // A fraction may have any number of digits but needs at least one, so "08:30:00.Z" is refused.
    const std::size_t start = ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == start) return false;
  }
  // The fraction may have run to the end of the text, but a zone is mandatory.
  if (pos >= text.size()) return false;
  if (text[pos] == 'Z' || text[pos] == 'z') return pos + 1 == text.size();
  if (text[pos] != '+' && text[pos] != '-') return false;
  int offset_hour, offset_minute;
  // A numeric zone such as "+02:00" takes exactly 6 characters and must end the text. The length
  // is compared first, which keeps the read at pos + 3 in range.
  if (pos + 6 != text.size() || !read_digits(text, pos + 1, 2, offset_hour) || text[pos + 3] != ':' ||
      !read_digits(text, pos + 4, 2, offset_minute)) {
    return false;
  }
  return offset_hour <= 23 && offset_minute <= 59;
}

Expected<ReleaseManifest, std::string> parse_release_manifest(std::string_view json_text) {
  const Json root = parse_json_within(json_text, kMaxOutsideJsonDepth);
  if (root.is_discarded()) return make_unexpected(std::string("release manifest is not valid JSON"));
  if (!root.is_object()) return make_unexpected(std::string("release manifest is not a JSON object"));

  ReleaseManifest manifest;
  auto version = root.find("version");
  if (version == root.end() || !version->is_string()) {
    return make_unexpected(std::string("release manifest has no \"version\" string"));
  }
  manifest.version = version->get<std::string>();
  std::string_view bare = manifest.version;
  if (bare.starts_with('v')) bare.remove_prefix(1);
  auto semver = parse_semver(bare);
  // Error texts here never quote the manifest: callers look for words such as
  // "404" in them to recognise a missing manifest.
  if (!semver) return make_unexpected(std::string("release manifest \"version\" is not a Semantic Version"));
  manifest.semver = std::move(*semver);

  auto notes = optional_text(root, "notes");
  if (!notes) return make_unexpected(notes.error());
  manifest.notes = std::move(*notes);
  auto pub_date = optional_text(root, "pub_date");
  if (!pub_date) return make_unexpected(pub_date.error());
  if (*pub_date && !is_rfc3339_date_time(**pub_date)) {
    return make_unexpected(std::string("release manifest \"pub_date\" is not an RFC 3339 date-time"));
  }
  manifest.pub_date = std::move(*pub_date);

  auto platforms = root.find("platforms");
  if (platforms == root.end() || !platforms->is_object()) {
    return make_unexpected(std::string("release manifest has no \"platforms\" object"));
  }
  for (const auto& [key, entry] : platforms->items()) {
    if (!entry.is_object()) {
      return make_unexpected(std::string("release manifest has a platform entry that is not an object"));
    }
    auto url = entry.find("url");
    auto signature = entry.find("signature");
    if (url == entry.end() || !url->is_string() || signature == entry.end() || !signature->is_string()) {
      return make_unexpected(std::string("release manifest has a platform entry without \"url\" or \"signature\""));
    }
    manifest.platforms.insert_or_assign(key, PlatformPackage{url->get<std::string>(), signature->get<std::string>()});
  }
  return manifest;
}

// Describes the build, not the machine: an x86_64 program run under emulation still reports
// x86_64.
std::string_view current_platform_key() {
#if defined(_WIN32)
#define ZF_UPDATE_OS "windows"
#elif defined(__APPLE__)
#define ZF_UPDATE_OS "darwin"
#else
#define ZF_UPDATE_OS "linux"
#endif
#if defined(__x86_64__) || defined(_M_X64)
#define ZF_UPDATE_ARCH "x86_64"
#elif defined(__aarch64__) || defined(_M_ARM64)
#define ZF_UPDATE_ARCH "aarch64"
#elif defined(__i386__) || defined(_M_IX86)
#define ZF_UPDATE_ARCH "i686"
#else
#define ZF_UPDATE_ARCH "unknown"
#endif
  // Adjacent literals are joined at compile time, which is why the parts are macros. The view
  // refers to static storage and stays valid.
  return ZF_UPDATE_OS "-" ZF_UPDATE_ARCH;
}

}  // namespace zf::updater
