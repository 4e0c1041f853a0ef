#include "desktop/src/server/socket_owner.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

namespace zf {
namespace {

// The next field of `line` separated by blanks; empty at the end.
std::string_view next_field(std::string_view& line) {
  const auto start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const auto end = line.find(' ');
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

template <typename Number>
std::optional<Number> number_of(std::string_view text, int base) {
  Number value{};
  const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || last != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The kernel writes each 32-bit word of an address as a number in the
// machine's byte order: the word's bytes in memory are the address's bytes.
std::optional<std::uint32_t> address_word(std::string_view hex) {
  const auto value = number_of<std::uint32_t>(hex, 16);
  if (!value || hex.size() != 8) return std::nullopt;
  return *value;
}

std::uint32_t v4_mapped_prefix() {
  const std::array<unsigned char, 4> bytes{0, 0, 0xFF, 0xFF};
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data(), sizeof word);
  return word;
}

// "ADDRESS:PORT" of a table row.
std::optional<TcpEndpoint> endpoint_of(std::string_view field, TcpTableFamily family) {
  const auto colon = field.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view address = field.substr(0, colon);
  const auto port = number_of<std::uint16_t>(field.substr(colon + 1), 16);
  if (!port) return std::nullopt;
  if (family == TcpTableFamily::V4) {
    const auto word = address_word(address);
    if (!word) return std::nullopt;
    return TcpEndpoint{*word, *port};
  }
  if (address.size() != 32) return std::nullopt;
  std::array<std::uint32_t, 4> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto word = address_word(address.substr(i * 8, 8));
    if (!word) return std::nullopt;
    words[i] = *word;
  }
  // Only IPv4 connections reach a listener on 127.0.0.1.
  if (words[0] != 0 || words[1] != 0 || words[2] != v4_mapped_prefix()) return std::nullopt;
  return TcpEndpoint{words[3], *port};
}

}  // namespace

std::optional<std::uint32_t> socket_owner_in_table(std::string_view table, TcpTableFamily family,
                                                   const TcpEndpoint& local, const TcpEndpoint& peer) {
  while (!table.empty()) {
    const auto end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    std::array<std::string_view, 8> fields;
    for (auto& field : fields) field = next_field(line);
    if (fields[7].empty()) continue;
    const auto row_local = endpoint_of(fields[1], family);
    const auto row_remote = endpoint_of(fields[2], family);
    if (!row_local || !row_remote || *row_local != peer || *row_remote != local) continue;
    return number_of<std::uint32_t>(fields[7], 10);
  }
  return std::nullopt;
}

}  // namespace zf
