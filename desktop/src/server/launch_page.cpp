#include "desktop/src/server/launch_page.hpp"

#include <fmt/format.h>

#include "desktop/src/server/browser_access.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

constexpr std::size_t kNameBytes = 12;

std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

std::string forwarding_page_text(std::string_view address) {
  const std::string escaped = html_escaped(address);
  // The address goes into the script as a JSON-style string: it holds only
  // URL characters, but quotes and backslashes would end the string early.
  std::string quoted;
  for (const char c : address) {
    if (c == '"' || c == '\\' || c == '<') {
      quoted += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
    } else {
      quoted += c;
    }
  }
  return fmt::format(
      "<!doctype html>\n<meta charset=\"utf-8\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta http-equiv=\"refresh\" content=\"0; url={0}\">\n<title>禅叠馆</title>\n"
      "<script>location.replace(\"{1}\");</script>\n<p>正在打开禅叠馆… <a href=\"{0}\">{0}</a></p>\n",
      escaped, quoted);
}

constexpr std::string_view kCodeMarker = "#code=";

}  // namespace

std::string launch_page_text(std::string_view address) {
  const auto marker = address.find(kCodeMarker);
  if (marker == std::string_view::npos) return forwarding_page_text(address);
  // The code goes in a form's body, not in an address: the server answers
  // with a page that keeps the token in the tab and opens an address
  // without either (POST /v1/session/open).
  const std::string action = html_escaped(std::string(address.substr(0, marker)) + "v1/session/open");
  const std::string code = html_escaped(address.substr(marker + kCodeMarker.size()));
  return fmt::format(
      "<!doctype html>\n<meta charset=\"utf-8\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<title>禅叠馆</title>\n<form method=\"post\" action=\"{0}\" enctype=\"application/x-www-form-urlencoded\">"
      "<input type=\"hidden\" name=\"code\" value=\"{1}\">"
      "<p>正在打开禅叠馆… <button type=\"submit\">打开禅叠馆</button></p></form>\n"
      "<script>document.forms[0].submit();</script>\n",
      action, code);
}

std::string file_url_of(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  const std::string generic(text.begin(), text.end());
  std::string url = "file://";
  // A Windows path ("C:/...") needs its own slash after the empty host.
  if (!generic.starts_with('/')) url += '/';
  for (std::size_t i = 0; i < generic.size(); ++i) {
    const auto byte = static_cast<unsigned char>(generic[i]);
    // The colon of a drive letter stays as it is.
    if (unreserved(byte) || (byte == ':' && i == 1)) {
      url += generic[i];
    } else {
      url += fmt::format("%{:02X}", byte);
    }
  }
  return url;
}

Expected<std::filesystem::path, std::string> write_launch_page(const std::filesystem::path& folder,
                                                               std::string_view address) {
  const auto path = folder / (std::string(kLaunchPagePrefix) + random_secret(kNameBytes) + ".html");
  if (auto written = write_private_file(path, launch_page_text(address)); !written) {
    return make_unexpected(written.error());
  }
  return path;
}

bool desktop_entry_is_confined(const std::filesystem::path& entry_path, std::string_view entry_text) {
  const std::string where = entry_path.generic_string();
  if (where.find("/snapd/") != std::string::npos || where.find("/flatpak/") != std::string::npos) return true;
  std::size_t at = 0;
  while (at < entry_text.size()) {
    std::size_t end = entry_text.find('\n', at);
    if (end == std::string_view::npos) end = entry_text.size();
    const std::string_view line = entry_text.substr(at, end - at);
    if (line.starts_with("Exec=")) {
      const std::string_view command = line.substr(5);
      if (command.find("/snap/bin/") != std::string_view::npos || command.starts_with("snap run") ||
          command.find("flatpak run") != std::string_view::npos) {
        return true;
      }
    }
    at = end + 1;
  }
  return false;
}

void remove_leftover_launch_pages(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(kLaunchPagePrefix) || !name.ends_with(".html")) continue;
    std::error_code ignored;
    if (entry->is_regular_file(ignored)) std::filesystem::remove(entry->path(), ignored);
  }
}

}  // namespace zf
