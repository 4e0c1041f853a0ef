#include "core/net/proxy.hpp"

#include <fmt/format.h>

#include "core/util/env.hpp"
#include "core/util/utf8.hpp"

namespace zf::net {
namespace {

std::string_view trim_ascii_space(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number from 0 to 4294967295 with an optional leading "+".
std::optional<std::uint32_t> parse_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<ProxyAddress> parse_proxy_address(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  ProxyAddress address;
  std::string_view rest = text;
  if (auto separator = text.find("://"); separator != std::string_view::npos) {
    const std::string_view scheme = text.substr(0, separator);
    rest = text.substr(separator + 3);
    if (scheme == "http") {
      address.kind = ProxyKind::kHttp;
    } else if (scheme == "socks4") {
      address.kind = ProxyKind::kSocks4;
    } else if (scheme == "socks4a") {
      address.kind = ProxyKind::kSocks4a;
    } else if (scheme == "socks" || scheme == "socks5") {
      address.kind = ProxyKind::kSocks5;
    } else if (scheme == "socks5h") {
      address.kind = ProxyKind::kSocks5Hostname;
    } else {
      return std::nullopt;
    }
  }
  if (auto at = rest.rfind('@'); at != std::string_view::npos) {
    const std::string_view credentials = rest.substr(0, at);
    const auto colon = credentials.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    address.user = std::string(credentials.substr(0, colon));
    address.password = std::string(credentials.substr(colon + 1));
    rest = rest.substr(at + 1);
  }
  const auto colon = rest.find(':');
  address.host = std::string(rest.substr(0, colon));
  if (colon != std::string_view::npos) {
    std::string_view port_text = rest.substr(colon + 1);
    port_text = port_text.substr(0, port_text.find(':'));
    address.port = parse_port(port_text).value_or(8080);
  }
  return address;
}

std::optional<std::string> parse_reg_proxy_output(std::string_view output) {
  const std::string text = utf8_lossy(output);
  bool enabled = false;
  std::string server;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;

    const std::string_view content = trim_ascii_space(line);
    const std::string_view word = content.substr(0, content.find_first_of(" \t\f\v"));
    if (word == "ProxyEnable") {
      const std::string_view value = trim_unicode_space(line);
      enabled = value.size() >= 3 && value.substr(value.size() - 3) == "0x1";
    } else if (word == "ProxyServer") {
      if (auto marker = line.find("REG_SZ"); marker != std::string_view::npos) {
        server = std::string(trim_unicode_space(line.substr(marker + 6)));
      }
    }
  }
  if (!enabled || server.empty()) return std::nullopt;
  return server;
}

std::optional<std::string> proxy_server_from_values(const RegistryValue& enable, const RegistryValue& server) {
  // The lines "reg query" would print for the two values; a text shows up to
  // its first line feed on its own line.
  const auto first_line = [](const std::string& text) { return text.substr(0, text.find('\n')); };
  std::string lines;
  if (enable.type == RegistryValue::Type::kNumber) {
    lines += fmt::format("    ProxyEnable    REG_DWORD    0x{:x}\n", enable.number);
  } else if (enable.type == RegistryValue::Type::kText) {
    lines += "    ProxyEnable    REG_SZ    " + first_line(enable.text) + "\n";
  }
  if (server.type == RegistryValue::Type::kText) lines += "    ProxyServer    REG_SZ    " + first_line(server.text) + "\n";
  return parse_reg_proxy_output(lines);
}

std::optional<ProxyAddress> proxy_from_server_text(std::string_view server_text) {
  const std::string_view text = trim_unicode_space(server_text);
  if (text.empty()) return std::nullopt;
  std::string taken;
  if (text.find('=') != std::string_view::npos) {
    const auto rest_after = [&](std::string_view prefix) -> std::optional<std::string> {
      std::size_t start = 0;
      while (start <= text.size()) {
        auto end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.substr(0, prefix.size()) == prefix) {
          const std::string_view rest = trim_unicode_space(piece.substr(prefix.size()));
          if (!rest.empty()) return std::string(rest);
        }
      }
      return std::nullopt;
    };
    auto chosen = rest_after("https=");
    if (!chosen) chosen = rest_after("http=");
    if (!chosen) return std::nullopt;
    taken = *chosen;
  } else {
    taken = std::string(text);
  }
  return parse_proxy_address("http://" + taken);
}

std::optional<ProxyAddress> discover_proxy() {
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "HTTP_PROXY", "http_proxy"}) {
    const auto value = env_var(name);
    if (!value) continue;
    const std::string_view trimmed = trim_unicode_space(*value);
    if (trimmed.empty()) continue;
    if (auto address = parse_proxy_address(trimmed)) return address;
  }
  const auto server = read_windows_proxy_server();
  if (!server) return std::nullopt;
  return proxy_from_server_text(*server);
}

}  // namespace zf::net
