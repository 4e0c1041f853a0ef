#include "core/steam/collections.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "core/util/file.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

constexpr std::string_view kCollectionPrefix = "user-collections.";

// 2^64 as a double: every finite value at or above it saturates.
constexpr double kUint64Limit = 18446744073709551616.0;

// Callers must rule out NaN and negative values first, since converting NaN or a value of -1 or
// less to an unsigned integer is undefined. The test uses >= because UINT64_MAX has no exact
// double and rounds up to 2^64.
std::uint64_t saturating_u64(double value) {
  if (value >= kUint64Limit) return UINT64_MAX;
  return static_cast<std::uint64_t>(value);
}

// A float 440.0 gives "440", the same text as the integer 440, so both match when texts are
// compared. Fractions such as 1.5 and plain integers go to dump().
std::string number_text(const Json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Integral values print without a fraction, as the client's scripts do.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e21) {
      return fmt::format("{:.0f}", number);
    }
  }
  return value.dump();
}

std::optional<double> read_decimal(std::string_view text) {
  text = trim_unicode_space(text);
  if (text.empty()) return 0.0;
  bool negative = false;
  // The sign is taken off by hand because from_chars does not accept a leading '+'.
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text == "Infinity") return negative ? -INFINITY : INFINITY;
  // Only plain decimal notation: digits, an optional point and exponent.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
    // from_chars alone would also accept words such as "inf" and "nan", and the minus left over in
    // "+-5". A lone sign leaves empty text and ends here too.
    return std::nullopt;
  }
  double value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars leaves `value` untouched on a range error, so the result is chosen here: "1e999"
  // has no minus after its exponent and becomes infinity, "1e-999" becomes 0.
  if (error == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero.
    const bool huge = text.find_first_of("eE") == std::string_view::npos ||
                      text.find('-', text.find_first_of("eE")) == std::string_view::npos;
    value = huge ? INFINITY : 0.0;
    return negative ? -value : value;
  }
  // The whole text must be used up: "12abc" stops at 'a' and "0x10" at 'x', so neither is a
  // number.
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

// Parses JSON text; a value nested deeper than kMaxJsonDepth is dropped, so a
// hostile file cannot make copying or writing the tree recurse without bound.
// Discarded (a value that is_discarded()) when the text is not JSON.
constexpr int kMaxJsonDepth = 256;

// The final false turns exceptions off. Callers must check the result's type before using it;
// is_array() and is_object() are both false for a discarded value.
Json parse_json_bounded(const std::string& text) {
  return Json::parse(
      text, [](int depth, Json::parse_event_t, Json&) { return depth <= kMaxJsonDepth; }, false);
}

}  // namespace

std::string loose_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::null: return "null";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return number_text(value);
    case Json::value_t::array: {
      std::string joined;
      bool first = true;
      for (const auto& element : value) {
        if (!first) joined += ',';
        first = false;
        // A null element adds no text but keeps its comma: [1,null,"a"] gives "1,,a".
        if (!element.is_null()) joined += loose_text(element);
      }
      return joined;
    }
    default: return "[object Object]";
  }
}

std::optional<double> loose_number(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return read_decimal(value.get_ref<const std::string&>());
    case Json::value_t::null: return 0.0;
    case Json::value_t::boolean: return value.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::array:
      if (value.empty()) return 0.0;
      // Nested single elements unwrap one level per call, so [["9"]] ends as 9.
      if (value.size() == 1) return loose_number(value[0]);
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::vector<SteamCollection> parse_collections(std::string_view text) {
  std::vector<SteamCollection> collections;
  const Json document = parse_json_bounded(utf8_lossy(text));
  if (!document.is_array()) return collections;
  for (const auto& element : document) {
    if (!element.is_array() || element.size() < 2 || !element[1].is_object()) continue;
    const Json& raw_key = element[0];
    // A key that is not text still gets a string form, so the prefix test below rejects it like
    // any other foreign key.
    const std::string key = raw_key.is_string() ? raw_key.get<std::string>()
                            : raw_key.is_null() ? std::string()
                                                : to_json_text(raw_key);
    if (key.size() < kCollectionPrefix.size() || !key.starts_with(kCollectionPrefix)) continue;
    const Json& record = element[1];
    // Only the boolean true matches; the text "true" compares unequal and the entry stays.
    if (const auto deleted = record.find("is_deleted"); deleted != record.end() && *deleted == true) continue;
    const auto value = record.find("value");
    if (value == record.end() || !value->is_string()) continue;
    const Json collection = parse_json_bounded(value->get_ref<const std::string&>());
    if (!collection.is_object()) continue;

    SteamCollection out;
    const auto id = collection.find("id");
    if (id != collection.end() && id->is_string() && !id->get_ref<const std::string&>().empty()) {
      out.id = id->get<std::string>();
    } else if (id == collection.end() || id->is_null()) {
      out.id = key.substr(kCollectionPrefix.size());
    } else {
      // Numbers such as 42 arrive here, and so does an empty string, which stays empty instead of
      // falling back to the key.
      out.id = loose_text(*id);
    }

    // Removals are matched by text, so a removed 440 cancels both 440 and "440" in "added".
    std::unordered_set<std::string> removed_texts;
    if (const auto removed = collection.find("removed"); removed != collection.end() && removed->is_array()) {
      // This counts the list as written, including duplicates and entries that were never added.
      out.removed = removed->size();
      for (const auto& entry : *removed) removed_texts.insert(loose_text(entry));
    }
    std::unordered_set<std::uint64_t> seen;
    if (const auto added = collection.find("added"); added != collection.end() && added->is_array()) {
      for (const auto& entry : *added) {
        if (!removed_texts.empty() && removed_texts.contains(loose_text(entry))) continue;
        const auto number = loose_number(entry);
        // Keeps positive whole numbers only: true counts as 1, while 0, -5, 1.5 and "abc" are
        // dropped. These checks also meet what saturating_u64 requires.
        if (!number || !std::isfinite(*number) || *number <= 0 || *number != std::trunc(*number)) continue;
        const std::uint64_t appid = saturating_u64(*number);
        // Duplicates are judged after conversion, so 730 and "730" count once, at the place of the
        // first.
        if (!seen.insert(appid).second) continue;
        out.appids.push_back(appid);
      }
    }
    if (const auto filter = collection.find("filterSpec"); filter != collection.end() && !filter->is_null()) {
      out.filter_spec = *filter;
    }
    out.dynamic = !out.filter_spec.is_null();
    // A dynamic collection's members are computed by the client from its
    // filter; the file lists none of them, so it is kept without members.
    if (out.appids.empty() && !out.dynamic) continue;
    const auto name = collection.find("name");
    out.name = name != collection.end() && name->is_string() && !name->get_ref<const std::string&>().empty()
                   ? name->get<std::string>()
                   : out.id;
    // The user's own: made in the client ("uc-") or migrated from the user's
    // old tags ("from-tag-").
    out.native = !out.id.starts_with("uc-") && !out.id.starts_with("from-tag-");
    // A missing or unusable timestamp leaves updated_at at 0, which sorts the collection last.
    if (const auto stamp = record.find("timestamp"); stamp != record.end()) {
      const auto number = loose_number(*stamp);
      if (number && std::isfinite(*number) && *number > 0) out.updated_at = saturating_u64(std::trunc(*number));
    }
    collections.push_back(std::move(out));
  }
  // Stability keeps collections with equal times in file order.
  std::stable_sort(collections.begin(), collections.end(),
                   [](const SteamCollection& a, const SteamCollection& b) { return a.updated_at > b.updated_at; });
  return collections;
}

Expected<std::vector<SteamCollection>, CommandError> read_collections(const std::filesystem::path& steam_root,
                                                                      std::optional<std::uint32_t> account) {
  std::error_code error;
  std::filesystem::directory_iterator entries(steam_root / "userdata", error);
  if (error) return make_unexpected(CommandError{"read_failed", "读 userdata 失败：" + error.message()});
  std::vector<SteamCollection> best;
  std::filesystem::file_time_type best_time;
  std::size_t listed = 0;
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error || ++listed > kFolderEntryCap) break;
    if (account && it->path().filename() != std::to_string(*account)) continue;
    const auto file = it->path() / "config" / "cloudstorage" / "cloud-storage-namespace-1.json";
    if (!is_readable_regular_file(file)) continue;
    // The file's own time: the client rewrites it when the collections
    // change, while the account folder's time moves only when an entry
    // directly inside it is added or removed.
    std::error_code time_error;
    const auto written = std::filesystem::last_write_time(file, time_error);
    if (time_error) continue;
    const auto text = read_file_limited(file, kJsonFileCap);
    if (!text) continue;
    auto collections = parse_collections(*text);
    if (collections.empty()) continue;
    if (best.empty() || written > best_time) {
      best = std::move(collections);
      best_time = written;
    }
  }
  return best;
}

// Members are written in the order assigned here, and a test compares the exact text, so
// reordering these lines changes the output.
Json to_json(const SteamCollection& collection) {
  Json out = Json::object();
  out["id"] = collection.id;
  out["name"] = collection.name;
  out["native"] = collection.native;
  out["dynamic"] = collection.dynamic;
  out["appids"] = collection.appids;
  out["removed"] = collection.removed;
  out["updatedAt"] = collection.updated_at;
  out["filterSpec"] = collection.filter_spec;
  return out;
}

}  // namespace zf::steam
