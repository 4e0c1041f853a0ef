/*
 * Resolves appids to store names by answering from the cache first and spreading the rest over
 * worker threads. Each worker takes one chunk of ids and fetches them in sequence, with one retry
 * per id, and its results are merged after all workers are joined. Throughout, an error means the
 * lookup failed and may be tried again, while an empty optional or empty string means the store
 * answered without a name. That second outcome is cached as well, so such an id is not requested
 * again.
 */
#include "core/store/steam_names.hpp"

#include <system_error>
#include <thread>

#include "core/store/app_details.hpp"
#include "core/util/json.hpp"
#include "core/util/utf8.hpp"

namespace zf::store {
namespace {

using NamePairs = std::vector<std::pair<std::uint32_t, std::string>>;

Expected<std::optional<std::string>, std::string> attempt_store_name(const net::HttpClient& client,
                                                                     std::uint32_t appid) {
  auto url = app_details_url(appid);
  if (!url) return make_unexpected(std::move(url.error()));
  auto body = net::fetch_text(client, *url);
  if (!body) return make_unexpected(std::move(body.error()));
  return parse_store_name(*body, appid);
}

// One worker's share: its ids one after another. A lookup that failed twice
// is left out; "no name" becomes the empty name.
NamePairs fetch_chunk(const net::HttpClient& client, std::span<const std::uint32_t> ids) {
  NamePairs found;
  try {
    for (const auto appid : ids) {
      // Uses the default pause, so an id that fails twice delays the rest of this chunk by at
      // least 400 ms.
      auto name = fetch_store_name(client, appid);
      if (name) found.emplace_back(appid, name->value_or(std::string()));
    }
  } catch (...) {
    // A worker that ends abnormally contributes nothing.
    return {};
  }
  return found;
}

}  // namespace

// Errors are limited to a blank body and invalid JSON, which fetch_store_name retries. Valid JSON
// of an unexpected shape counts as "no name" and is final. A name is read from an answer such as
// {"620": {"success": true, "data": {"name": "Portal 2"}}}.
Expected<std::optional<std::string>, std::string> parse_store_name(std::string_view body, std::uint32_t appid) {
  if (trim_unicode_space(body).empty()) return make_unexpected(std::string("商店返回空内容"));
  const Json answer = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded()) return make_unexpected(std::string("商店返回的不是 JSON"));
  if (!answer.is_object()) return std::optional<std::string>();
  const auto entry = answer.find(std::to_string(appid));
  if (entry == answer.end() || !entry->is_object()) return std::optional<std::string>();
  const auto success = entry->find("success");
  // The type is checked before get<bool>, which would throw on any other type.
  if (success == entry->end() || !success->is_boolean() || !success->get<bool>()) return std::optional<std::string>();
  const auto data = entry->find("data");
  if (data == entry->end() || !data->is_object()) return std::optional<std::string>();
  const auto name = data->find("name");
  if (name == data->end() || !name->is_string()) return std::optional<std::string>();
  const std::string_view trimmed = trim_unicode_space(name->get_ref<const std::string&>());
  if (trimmed.empty()) return std::optional<std::string>();
  // Copies the name, because the trimmed view points into answer, which ends with this function.
  return std::optional<std::string>(std::string(trimmed));
}

Expected<std::optional<std::string>, std::string> fetch_store_name(const net::HttpClient& client, std::uint32_t appid,
                                                                   std::chrono::milliseconds pause) {
  auto first = attempt_store_name(client, appid);
  // Success includes "no name", so that answer causes no second request.
  if (first) return first;
  std::this_thread::sleep_for(pause);
  // If this attempt fails as well, its error is the one reported and the first is lost.
  return attempt_store_name(client, appid);
}

std::vector<std::size_t> chunk_sizes(std::size_t count) {
  std::vector<std::size_t> sizes;
  if (count == 0) return sizes;
  // Rounding up can leave fewer than eight chunks: 20 ids give size 3, hence six chunks of 3 and
  // one of 2.
  const std::size_t size = (count + kMaxNameWorkers - 1) / kMaxNameWorkers;
  for (std::size_t start = 0; start < count; start += size) sizes.push_back(std::min(size, count - start));
  return sizes;
}

// Appends to both outputs without clearing them.
void SteamNameCache::lookup(std::span<const std::uint32_t> ids, NamePairs& known,
                            std::vector<std::uint32_t>& missing) const {
  std::lock_guard lock(mutex_);
  for (const auto appid : ids) {
    const auto found = names_.find(appid);
    if (found == names_.end()) {
      missing.push_back(appid);
    } else if (!found->second.empty()) {
      known.emplace_back(appid, found->second);
    }
  }
}

void SteamNameCache::store(const NamePairs& names) {
  std::lock_guard lock(mutex_);
  for (const auto& [appid, name] : names) names_.insert_or_assign(appid, name);
}

SteamNameCache& steam_name_cache() {
  // Lives until the process ends; never destroyed, so a late worker can never
  // touch a dead cache.
  static SteamNameCache* const cache = new SteamNameCache();
  return *cache;
}

NamePairs steam_names(std::span<const std::uint32_t> ids, const net::HttpClient& client, SteamNameCache& cache) {
  NamePairs result;
  std::vector<std::uint32_t> missing;
  cache.lookup(ids, result, missing);
  if (missing.empty()) return result;

  const auto sizes = chunk_sizes(missing.size());
  // Sized before any thread starts, so each worker can write its own slot without a lock and no
  // slot moves.
  std::vector<NamePairs> collected(sizes.size());
  std::vector<std::thread> workers;
  std::vector<std::size_t> not_started;
  std::size_t start = 0;
  std::vector<std::span<const std::uint32_t>> chunks;
  for (const auto size : sizes) {
    // The spans point into missing, which must stay unchanged until the workers are joined.
    chunks.emplace_back(missing.data() + start, size);
    start += size;
  }
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    try {
      // The index is captured by value because the loop changes it while workers run; the
      // referenced objects outlive the joins below.
      workers.emplace_back([&client, &collected, &chunks, i] {
        // A worker that ends abnormally contributes nothing.
        try {
          collected[i] = fetch_chunk(client, chunks[i]);
        } catch (...) {
          collected[i].clear();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: this chunk runs on the calling thread once the
      // started workers are joined.
      not_started.push_back(i);
    }
  }
  // Joining comes before any read of collected and before the vector of threads is destroyed,
  // which would terminate the process if one were still joinable.
  for (auto& worker : workers) worker.join();
  for (const auto i : not_started) collected[i] = fetch_chunk(client, chunks[i]);

  NamePairs fetched;
  for (auto& chunk : collected) {
    for (auto& pair : chunk) fetched.push_back(std::move(pair));
  }
  // Must precede the loop below, which moves the names out. Empty names are stored here but left
  // out of the result.
  cache.store(fetched);
  for (auto& [appid, name] : fetched) {
    // Fetched names follow the cached ones, so the result does not keep the order of ids.
    if (!name.empty()) result.emplace_back(appid, std::move(name));
  }
  return result;
}

}  // namespace zf::store
