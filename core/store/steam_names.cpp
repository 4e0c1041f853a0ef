#include "core/store/steam_names.hpp"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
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

// What the workers of one call share with it, and with each other after the
// call has answered (when its budget ended first).
struct NameWork {
  explicit NameWork(std::vector<std::uint32_t> missing_ids, std::optional<NameDeadline> until)
      : missing(std::move(missing_ids)), deadline(until) {}

  const std::vector<std::uint32_t> missing;
  const std::optional<NameDeadline> deadline;
  std::mutex lock;
  std::condition_variable finished;
  std::vector<NamePairs> collected;  // per chunk, guarded by lock
  std::size_t running = 0;           // guarded by lock

  bool out_of_time() const { return deadline && std::chrono::steady_clock::now() >= *deadline; }
};

// One worker's share: its ids one after another, each answer kept (and
// cached) as soon as it arrives. A lookup that failed twice is left out; "no
// name" becomes the empty name. Stops before the next id once the budget has
// ended.
void fetch_chunk(NameWork& work, const net::HttpClient& client, SteamNameCache& cache, std::size_t chunk,
                 std::span<const std::uint32_t> ids) {
  try {
    for (const auto appid : ids) {
      if (work.out_of_time()) return;
      auto name = fetch_store_name(client, appid);
      if (!name) continue;
      NamePairs found{{appid, name->value_or(std::string())}};
      cache.store(found);
      std::lock_guard guard(work.lock);
      work.collected[chunk].push_back(std::move(found.front()));
    }
  } catch (...) {
    // A worker that ends abnormally contributes what it found so far.
  }
}

// The places for lookup threads, shared by every call in the process, and
// the threads themselves: a call does not wait for its workers, but each
// thread is joined once it has ended (by the next call that takes places, or
// by wait_for_name_workers), so that none is left running unseen.
class NameWorkerPlaces {
 public:
  // Takes up to `wanted` places, waiting for at least one (until `deadline`,
  // when given); returns how many it took, none when the deadline came first.
  std::size_t take(std::size_t wanted, std::optional<NameDeadline> deadline) {
    join_ended();
    std::unique_lock guard(lock_);
    const auto free = [this] { return live_ < kMaxLiveNameWorkers; };
    if (deadline) {
      if (!freed_.wait_until(guard, *deadline, free)) return 0;
    } else {
      freed_.wait(guard, free);
    }
    const std::size_t taken = std::min(wanted, kMaxLiveNameWorkers - live_);
    live_ += taken;
    return taken;
  }

  // Gives back places taken and not used.
  void give_back(std::size_t count) {
    if (count == 0) return;
    {
      std::lock_guard guard(lock_);
      live_ -= count;
    }
    freed_.notify_all();
  }

  // Runs `job` on a thread of its own, which gives one taken place back when
  // the job is done. Throws std::system_error when no thread can be had.
  void start(std::function<void()> job) {
    // Made under the lock, so that the thread is listed before it can end.
    std::lock_guard guard(lock_);
    const auto worker = workers_.emplace(workers_.end());
    try {
      worker->thread = std::thread([this, worker, job = std::move(job)] {
        job();
        end(worker);
      });
    } catch (...) {
      workers_.erase(worker);
      throw;
    }
  }

  // wait_for_name_workers (steam_names.hpp).
  bool join_all(NameDeadline deadline) {
    std::list<Worker> ended;
    {
      std::unique_lock guard(lock_);
      const auto quiet = [this] {
        const auto ended = [](const Worker& worker) { return worker.ended; };
        return live_ == 0 && std::all_of(workers_.begin(), workers_.end(), ended);
      };
      if (!freed_.wait_until(guard, deadline, quiet)) return false;
      ended.swap(workers_);
    }
    for (auto& worker : ended) worker.thread.join();
    return true;
  }

  std::size_t live() const {
    std::lock_guard guard(lock_);
    return live_;
  }

 private:
  struct Worker {
    std::thread thread;
    bool ended = false;  // guarded by lock_
  };

  // A worker's last step on its thread.
  void end(std::list<Worker>::iterator worker) {
    {
      std::lock_guard guard(lock_);
      worker->ended = true;
      --live_;
    }
    freed_.notify_all();
  }

  // Joins the threads whose job is done; they are at their very end.
  void join_ended() {
    std::list<Worker> ended;
    {
      std::lock_guard guard(lock_);
      for (auto worker = workers_.begin(); worker != workers_.end();) {
        const auto next = std::next(worker);
        if (worker->ended) ended.splice(ended.end(), workers_, worker);
        worker = next;
      }
    }
    for (auto& worker : ended) worker.thread.join();
  }

  mutable std::mutex lock_;
  std::condition_variable freed_;
  std::size_t live_ = 0;
  std::list<Worker> workers_;  // guarded by lock_
};

NameWorkerPlaces& worker_places() {
  // Never destroyed: a late worker gives its place back after main ended.
  static NameWorkerPlaces* const places = new NameWorkerPlaces();
  return *places;
}

}  // namespace

std::size_t live_name_workers() { return worker_places().live(); }

bool wait_for_name_workers(NameDeadline deadline) { return worker_places().join_all(deadline); }

Expected<std::optional<std::string>, std::string> parse_store_name(std::string_view body, std::uint32_t appid) {
  if (trim_unicode_space(body).empty()) return make_unexpected(std::string("商店返回空内容"));
  const Json answer = parse_json_within(body, kMaxOutsideJsonDepth);
  if (answer.is_discarded()) return make_unexpected(std::string("商店返回的不是 JSON"));
  if (!answer.is_object()) return std::optional<std::string>();
  const auto entry = answer.find(std::to_string(appid));
  if (entry == answer.end() || !entry->is_object()) return std::optional<std::string>();
  const auto success = entry->find("success");
  if (success == entry->end() || !success->is_boolean() || !success->get<bool>()) return std::optional<std::string>();
  const auto data = entry->find("data");
  if (data == entry->end() || !data->is_object()) return std::optional<std::string>();
  const auto name = data->find("name");
  if (name == data->end() || !name->is_string()) return std::optional<std::string>();
  const std::string_view trimmed = trim_unicode_space(name->get_ref<const std::string&>());
  if (trimmed.empty()) return std::optional<std::string>();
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

std::vector<std::size_t> chunk_sizes(std::size_t count, std::size_t workers) {
  std::vector<std::size_t> sizes;
  if (count == 0 || workers == 0) return sizes;
  const std::size_t size = (count + workers - 1) / workers;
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

NamePairs steam_names(std::span<const std::uint32_t> ids, const net::HttpClient& client, SteamNameCache& cache,
                      std::optional<NameDeadline> deadline) {
  NamePairs result;
  std::vector<std::uint32_t> missing;
  cache.lookup(ids, result, missing);
  if (missing.empty()) return result;

  const std::size_t places = worker_places().take(std::min(kMaxNameWorkers, missing.size()), deadline);
  if (places == 0) return result;
  const auto sizes = chunk_sizes(missing.size(), places);
  worker_places().give_back(places - sizes.size());
  auto work = std::make_shared<NameWork>(std::move(missing), deadline);
  work->collected.resize(sizes.size());
  std::vector<std::span<const std::uint32_t>> chunks;
  std::size_t start = 0;
  for (const auto size : sizes) {
    chunks.emplace_back(work->missing.data() + start, size);
    start += size;
  }
  std::vector<std::size_t> not_started;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    try {
      {
        std::lock_guard guard(work->lock);
        ++work->running;
      }
      // Not waited for: once the budget ends the answer goes out without
      // waiting for a lookup that still hangs; the worker finishes it into the
      // cache.
      worker_places().start([work, &client, &cache, i, chunk = chunks[i]] {
        fetch_chunk(*work, client, cache, i, chunk);
        std::lock_guard guard(work->lock);
        --work->running;
        work->finished.notify_all();
      });
    } catch (const std::system_error&) {
      // No thread to be had: this chunk runs on the calling thread once the
      // started workers are done.
      worker_places().give_back(1);
      std::lock_guard guard(work->lock);
      --work->running;
      not_started.push_back(i);
    }
  }
  {
    std::unique_lock guard(work->lock);
    const auto all_done = [&work] { return work->running == 0; };
    if (deadline) {
      work->finished.wait_until(guard, *deadline, all_done);
    } else {
      work->finished.wait(guard, all_done);
    }
  }
  for (const auto i : not_started) fetch_chunk(*work, client, cache, i, chunks[i]);

  std::lock_guard guard(work->lock);
  for (auto& chunk : work->collected) {
    for (auto& [appid, name] : chunk) {
      if (!name.empty()) result.emplace_back(appid, name);
    }
  }
  return result;
}

}  // namespace zf::store
