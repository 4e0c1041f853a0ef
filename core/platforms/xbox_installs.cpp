#include "core/platforms/xbox_installs.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <system_error>

#include "core/platforms/launcher_folders.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace fs = std::filesystem;

namespace {

// At most this many folders of one .GamingRoot and games in one folder.
constexpr std::uint32_t kGamingRootFolderCap = 64;
constexpr std::size_t kGamesPerFolderCap = 2000;
constexpr std::uint64_t kConfigFileCap = 4 * kMebibyte;

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The UTF-16LE bytes of valid UTF-8 text.
std::string utf16le_of(std::string_view text) {
  std::string out;
  const auto put = [&out](std::uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8 & 0xFF);
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
      code = code << 6 | (static_cast<std::uint8_t>(text[at + i]) & 0x3F);
    }
    at += length;
    if (code >= 0x10000) {
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// `text` without its comments, so that markup inside one is not read.
std::string without_comments(std::string_view text) {
  std::string out;
  for (;;) {
    const std::size_t open = text.find("<!--");
    if (open == std::string_view::npos) break;
    out += text.substr(0, open);
    const std::size_t close = text.find("-->", open + 4);
    if (close == std::string_view::npos) return out;
    text.remove_prefix(close + 3);
  }
  out += text;
  return out;
}

// The text with the five named entities and numeric references decoded;
// an unknown reference stays as it is.
std::string xml_unescaped(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    out += text.substr(0, amp);
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp);
    const std::size_t semi = text.find(';');
    const std::string_view name = semi == std::string_view::npos ? std::string_view() : text.substr(1, semi - 1);
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (const auto& [entity, c] : kNamed) {
      if (name == entity) {
        out += c;
        done = true;
      }
    }
    if (!done && name.size() > 1 && name.size() < 10 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      std::uint32_t code = 0;
      bool digits = name.size() > (hex ? 2u : 1u);
      for (const char c : name.substr(hex ? 2 : 1)) {
        const int value = (c >= '0' && c <= '9') ? c - '0'
                          : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                          : -1;
        if (value < 0) digits = false;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value < 0 ? 0 : value);
      }
      if (digits && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        append_utf8(out, code);
        done = true;
      }
    }
    if (done) {
      text.remove_prefix(semi + 1);
    } else {
      out += '&';
      text.remove_prefix(1);
    }
  }
  return out;
}

// The start tag of the first element named `name` (its text from after the
// name up to the closing ">"), or none.
std::optional<std::string_view> start_tag(std::string_view xml, std::string_view name) {
  for (std::size_t at = 0; (at = xml.find('<', at)) != std::string_view::npos; ++at) {
    const std::string_view rest = xml.substr(at + 1);
    if (!rest.starts_with(name)) continue;
    const std::string_view after = rest.substr(name.size());
    if (after.empty() || (after[0] != ' ' && after[0] != '>' && after[0] != '/' && after[0] != '\t' &&
                          after[0] != '\n' && after[0] != '\r')) {
      continue;
    }
    const std::size_t end = after.find('>');
    if (end == std::string_view::npos) return std::nullopt;
    return after.substr(0, end);
  }
  return std::nullopt;
}

// The value of attribute `name` in a start tag's text, unescaped; "" when absent.
std::string attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = 0; (at = tag.find(name, at)) != std::string_view::npos; at += name.size()) {
    const bool starts = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r';
    std::size_t next = at + name.size();
    while (next < tag.size() && (tag[next] == ' ' || tag[next] == '\t')) ++next;
    if (!starts || next >= tag.size() || tag[next] != '=') continue;
    ++next;
    while (next < tag.size() && (tag[next] == ' ' || tag[next] == '\t')) ++next;
    if (next >= tag.size() || (tag[next] != '"' && tag[next] != '\'')) continue;
    const std::size_t close = tag.find(tag[next], next + 1);
    if (close == std::string_view::npos) return {};
    return xml_unescaped(tag.substr(next + 1, close - next - 1));
  }
  return {};
}

// The text content of the first element `name` (up to its closing tag).
std::string element_text(std::string_view xml, std::string_view name) {
  const std::string open = fmt::format("<{}>", name);
  const std::size_t start = xml.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t close = xml.find("</", start + open.size());
  if (close == std::string_view::npos) return {};
  return std::string(trim_unicode_space(xml_unescaped(xml.substr(start + open.size(), close - start - open.size()))));
}

}  // namespace

std::optional<std::vector<std::string>> parse_gaming_root(std::string_view bytes) {
  if (bytes.size() < 8 || u32_at(bytes, 0) != 0x58424752) return std::nullopt;
  const std::uint32_t count = u32_at(bytes, 4);
  if (count > kGamingRootFolderCap) return std::nullopt;
  std::vector<std::string> folders;
  std::size_t at = 8;
  const auto unit_at = [&bytes](std::size_t where) -> std::uint32_t {
    return static_cast<std::uint8_t>(bytes[where]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[where + 1])) << 8;
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    for (;;) {
      if (at + 2 > bytes.size()) return std::nullopt;
      std::uint32_t unit = unit_at(at);
      at += 2;
      if (unit == 0) break;
      if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (at + 2 > bytes.size()) return std::nullopt;
        const std::uint32_t low = unit_at(at);
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        at += 2;
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      }
      append_utf8(name, unit);
    }
    if (!name.empty()) folders.push_back(std::move(name));
  }
  return folders;
}

std::string publisher_id(std::string_view publisher) {
  const std::string bytes = utf16le_of(is_valid_utf8(publisher) ? std::string(publisher) : utf8_lossy(publisher));
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | hash[i];
  static constexpr char kDigits[] = "0123456789abcdefghjkmnpqrstvwxyz";
  std::string id;
  // 65 bits (the 64 and a zero) in thirteen groups of five, high bits first.
  for (int group = 0; group < 13; ++group) {
    const int shift = 59 - 5 * group;
    const std::uint64_t value = shift >= 0 ? (bits >> shift) & 31 : (bits << -shift) & 31;
    id += kDigits[value];
  }
  return id;
}

std::optional<XboxGameConfig> parse_xbox_game(std::string_view microsoft_game_config, std::string_view appx_manifest) {
  const std::string config = without_comments(microsoft_game_config);
  XboxGameConfig game;
  if (const auto identity = start_tag(config, "Identity")) game.identity_name = attribute(*identity, "Name");
  if (game.identity_name.empty()) return std::nullopt;
  if (const auto visuals = start_tag(config, "ShellVisuals")) {
    game.display_name = attribute(*visuals, "DefaultDisplayName");
    if (game.display_name.starts_with("ms-resource:")) game.display_name.clear();
  }
  game.store_id = element_text(config, "StoreId");
  const std::string manifest = without_comments(appx_manifest);
  if (const auto identity = start_tag(manifest, "Identity")) {
    const std::string name = attribute(*identity, "Name");
    const std::string publisher = attribute(*identity, "Publisher");
    if (!name.empty() && !publisher.empty()) game.package_family_name = fmt::format("{}_{}", name, publisher_id(publisher));
  }
  if (const auto application = start_tag(manifest, "Application")) game.app_id = attribute(*application, "Id");
  if (game.app_id.empty()) game.package_family_name.clear();
  return game;
}

PlatformGame xbox_game_record(const XboxGameConfig& config, const fs::path& folder) {
  PlatformGame game;
  game.source = "xbox";
  game.source_id = config.store_id.empty() ? config.identity_name : config.store_id;
  game.media_key = make_media_key(game.source, game.source_id);
  game.title = config.display_name;
  game.owned = true;
  game.install_dir = folder;
  if (!config.package_family_name.empty()) {
    game.install = LauncherInstall{Launcher::Xbox, config.package_family_name, config.app_id, config.identity_name};
  }
  return game;
}

SourceBatch read_xbox_installs_under(const std::vector<fs::path>& drive_roots) {
  SourceBatch batch;
  std::vector<std::string> roots_read;
  for (const fs::path& root : drive_roots) {
    const fs::path marker = root / ".GamingRoot";
    if (!is_regular_file_at(marker)) continue;
    auto bytes = read_file_limited(marker, 64 * 1024);
    const auto folders = bytes ? parse_gaming_root(*bytes) : std::nullopt;
    if (!folders) continue;
    roots_read.push_back(path_to_utf8(root));
    for (const std::string& name : *folders) {
      // Only folders on this drive, named from its root.
      const fs::path relative = path_from_utf8(name);
      if (relative.has_root_path()) continue;
      const fs::path folder = root / relative;
      std::error_code error;
      fs::directory_iterator it(folder, error);
      std::size_t seen = 0;
      for (; !error && it != fs::directory_iterator() && ++seen <= kGamesPerFolderCap; it.increment(error)) {
        const fs::path content = it->path() / "Content";
        auto config = read_file_limited(content / "MicrosoftGame.config", kConfigFileCap);
        if (!config || !is_valid_utf8(*config)) continue;
        auto manifest = read_file_limited(content / "appxmanifest.xml", kConfigFileCap);
        const std::string manifest_text = manifest && is_valid_utf8(*manifest) ? std::move(*manifest) : std::string();
        if (auto game = parse_xbox_game(*config, manifest_text)) batch.games.push_back(xbox_game_record(*game, it->path()));
      }
    }
  }
  if (!roots_read.empty()) {
    batch.note = fmt::format("Xbox 应用：本机装了 {} 个游戏", batch.games.size());
    batch.note_detail = fmt::format("{}", fmt::join(roots_read, "、"));
  }
  return batch;
}

SourceBatch read_xbox_installs() { return read_xbox_installs_under(xbox_drive_roots()); }

}  // namespace zf::platforms
