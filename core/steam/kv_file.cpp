#include "core/steam/kv_file.hpp"

#include "core/util/file.hpp"

namespace zf::steam {

std::optional<KvDocument> read_kv_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::nullopt;
  if (std::string_view(*text).starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  // The reader checks the encoding as it parses; a file that is not UTF-8 is
  // dropped afterwards rather than read twice.
  auto parsed = parse_kv(std::move(*text));
  if (!parsed || !parsed->was_valid_utf8()) return std::nullopt;
  return std::move(*parsed);
}

const KvValue* kv_get(const KvObject& object, std::string_view key) { return kv_child_loose(object, key); }

const KvValue* kv_get(const KvValue* value, std::string_view key) {
  return value ? kv_child_loose(*value, key) : nullptr;
}

std::optional<std::uint64_t> kv_number(const KvValue* value, UintWidth width) {
  const auto text = kv_str(value);
  if (!text) return std::nullopt;
  return kv_parse_uint(*text, width);
}

std::optional<std::string> kv_nonempty_text(const KvValue* value) {
  const auto text = kv_str(value);
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}

}  // namespace zf::steam
