#pragma once
// Steam store names for appids (Simplified Chinese preferred), with a
// process-wide cache and up to eight parallel lookups.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/net/http_client.hpp"
#include "core/util/result.hpp"

namespace zf::store {

inline constexpr std::size_t kMaxNameWorkers = 8;
// Lookup threads alive at once in the whole process, those of calls that
// have already answered included: two calls' worth.
inline constexpr std::size_t kMaxLiveNameWorkers = 2 * kMaxNameWorkers;
inline constexpr std::chrono::milliseconds kNameRetryPause{400};

// What the store said about one appid: a name, or none when it answered
// without one. Pure: a body that is not JSON is an error.
Expected<std::optional<std::string>, std::string> parse_store_name(std::string_view body, std::uint32_t appid);

// Up to two attempts `pause` apart, each through `client`: GET the
// app-details answer for `appid` and read the name. An attempt fails on a
// refused endpoint, a transport error, a status of 400 or above, a blank body
// or one that is not JSON. An error only when both attempts failed.
Expected<std::optional<std::string>, std::string> fetch_store_name(const net::HttpClient& client, std::uint32_t appid,
                                                                   std::chrono::milliseconds pause = kNameRetryPause);

// Cuts `count` items into consecutive chunks of ceil(count / workers) (the
// last may be shorter); returns the chunk sizes. At most `workers` chunks;
// none for zero.
std::vector<std::size_t> chunk_sizes(std::size_t count, std::size_t workers = kMaxNameWorkers);

// appid → name; an empty name records that the store has none. Failed
// lookups are never stored.
class SteamNameCache {
 public:
  // Splits `ids` (in order) into the names known (non-empty) and the ids to
  // fetch (duplicates kept); ids cached with the empty name are neither.
  void lookup(std::span<const std::uint32_t> ids, std::vector<std::pair<std::uint32_t, std::string>>& known,
              std::vector<std::uint32_t>& missing) const;
  // Stores every pair in order, replacing earlier entries.
  void store(const std::vector<std::pair<std::uint32_t, std::string>>& names);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uint32_t, std::string> names_;
};

// The process-wide cache: created empty on first use, never cleared, no size
// bound; its lock is held only inside lookup and store, never during a
// request.
SteamNameCache& steam_name_cache();

using NameDeadline = std::chrono::steady_clock::time_point;

// How many lookup threads are alive now, in the whole process.
std::size_t live_name_workers();

// Waits until every lookup thread of the process has ended, and joins them;
// false when some still ran at `deadline`. For the end of a program or a
// test, once nothing starts new lookups: a worker left running into the
// program's end may still be inside libcurl or OpenSSL while they are torn
// down. Workers that are stalled on a host end only with their lookup.
bool wait_for_name_workers(NameDeadline deadline);

// The names for `ids`: cached ones directly, the rest fetched by at most
// eight worker threads (one per chunk of chunk_sizes, each working through
// its ids in order), collected in chunk order. Ids without a name, and ids
// whose lookup failed, are absent. Pairs may repeat an id; later ones win.
// With a `deadline` the call answers by then with the names found so far
// (ids not answered in time are absent, as failed ones are); its workers
// start no lookup after it and cache what their running lookups still find,
// so `client` and `cache` must outlive them (the process-wide ones do).
// Without one it waits for every lookup.
// Workers are shared by the whole process: a call takes the places left of
// kMaxLiveNameWorkers (up to eight), and when earlier calls' workers still
// hold them all it waits for one to free up, until its deadline; a call
// that gets none by then answers the cached names only. So stalled lookups
// of calls that gave up can never pile up threads. Every worker is joined
// once it has ended, by a later call or by wait_for_name_workers.
std::vector<std::pair<std::uint32_t, std::string>> steam_names(std::span<const std::uint32_t> ids,
                                                              const net::HttpClient& client, SteamNameCache& cache,
                                                              std::optional<NameDeadline> deadline = std::nullopt);

}  // namespace zf::store
