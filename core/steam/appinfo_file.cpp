// Reading appinfo.vdf from disk: the header, the key table at the end, then
// the records a window at a time.
//
// The file is read rather than mapped. A mapping would save copying out of
// the page cache, but reading a mapped file that the client truncates
// meanwhile kills the process with SIGBUS; reads only ever see a shorter
// file, and a file that ends early gives the records read so far. Windows of
// a fixed size (or one record, when a record is larger) rather than one
// buffer of the file's size: a fresh file-sized buffer costs a page fault per
// page, more than the copy itself, while a window is reused and still in the
// processor's cache when it is walked. On a large file a helper thread reads
// the next windows while others walk them, each window into a small map of
// its own, and the calling thread puts those into the map in the file's
// order; the copying and most of the walk overlap. With fewer cores than
// walkers, one thread reads and the calling one walks.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/steam/appinfo_records.hpp"
#include "core/util/file.hpp"
#include "core/util/read_only_file.hpp"
#include "core/util/skipped_files.hpp"

namespace zf::steam::appinfo_detail {
namespace {

// The file opened for reading at given offsets (core/util/read_only_file.hpp
// holds what differs between systems).
class AppInfoFile {
 public:
  // Only a regular file of at most kAppInfoFileCap bytes is opened; another
  // kind of file (a named pipe could block the open) or a larger one is left
  // out and named through note_skipped_file.
  explicit AppInfoFile(const std::filesystem::path& path) {
    if (!is_readable_regular_file(path)) return;
    auto opened = ReadOnlyFile::open(path);
    if (!opened) return;
    if (opened->kind() != FileKind::Regular) {
      note_skipped_file(path, kNotRegularFile);
    } else if (opened->size() > kAppInfoFileCap) {
      note_skipped_file(path, over_cap_text(kAppInfoFileCap));
    } else if (opened->size() > 0) {
      opened->expect_sequential_reading();
      file_.emplace(std::move(*opened));
    }
  }

  // The length when opened; 0 when the file could not be opened or is not a
  // regular file.
  std::uint64_t size() const { return file_ ? file_->size() : 0; }

  // Reads up to `length` bytes at `offset`; fewer only where the file ends.
  // None on a read error. Safe to call from any thread.
  std::optional<std::size_t> read_at(std::uint64_t offset, char* into, std::size_t length) const {
    if (!file_) return std::nullopt;
    const auto got = file_->read_at(offset, into, length);
    if (!got) return std::nullopt;
    return *got;
  }

 private:
  std::optional<ReadOnlyFile> file_;
};

// A buffer for one window, not zero-filled and only ever grown, and how many
// of its first bytes are whole records; with several walkers, also the
// window's place among the file's windows and the apps walked out of it.
struct Window {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t records = 0;
  std::uint64_t sequence = 0;
  AppInfoMap apps;

  // Room for `length` bytes; null when it cannot be had.
  char* reserve(std::size_t length) {
    if (length > capacity) {
      data.reset(new (std::nothrow) char[length]);
      capacity = data ? length : 0;
    }
    return data.get();
  }
  std::string_view view() const { return {data.get(), records}; }
};

// Reads the windows of records in file order.
class WindowReader {
 public:
  WindowReader(const AppInfoFile& file, const AppInfoLayout& layout, const KeyIndices& keys, std::size_t window_bytes)
      : file_(file),
        table_offset_(layout.records_end),
        window_bytes_(window_bytes),
        framer_(layout.records_begin, layout.records_end, keys.record_fixed) {}

  // Fills `window` with the next whole records. False once the records have
  // ended, the file ended early, or reading failed (then failed() is true).
  bool next(Window& window) {
    while (!framer_.done()) {
      const std::uint64_t start = framer_.next_offset();
      const auto length = static_cast<std::size_t>(
          std::min<std::uint64_t>(std::max<std::uint64_t>(window_bytes_, framer_.bytes_wanted()), table_offset_ - start));
      char* into = window.reserve(length);
      const auto got = into ? file_.read_at(start, into, length) : std::nullopt;
      if (!got) {
        failed_ = true;
        return false;
      }
      if (*got < framer_.bytes_wanted()) return false;  // the file ended early
      // A window of at least the wanted bytes always frames a record or ends
      // the records.
      window.records = framer_.frame(std::string_view(into, *got));
      if (window.records > 0) return true;
    }
    return false;
  }

  bool failed() const { return failed_; }

 private:
  const AppInfoFile& file_;
  const std::uint64_t table_offset_;
  const std::size_t window_bytes_;
  RecordFramer framer_;
  bool failed_ = false;
};

// Windows handed from one thread to the other.
class WindowQueue {
 public:
  void push(Window window) {
    {
      std::lock_guard guard(lock_);
      windows_.push_back(std::move(window));
    }
    changed_.notify_one();
  }

  // The next window; none once the queue is closed and empty.
  std::optional<Window> pop() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !windows_.empty() || closed_; });
    if (windows_.empty()) return std::nullopt;
    Window window = std::move(windows_.front());
    windows_.pop_front();
    return window;
  }

  void close() {
    {
      std::lock_guard guard(lock_);
      closed_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Window> windows_;
  bool closed_ = false;
};

// Windows being walked, read ahead, or waiting to be refilled.
constexpr int kWindowsInFlight = 3;

// Walked windows, handed to the thread that puts them into the map in the
// file's order.
class WalkedWindows {
 public:
  // `walkers` threads push windows; the queue closes when each has called done().
  explicit WalkedWindows(int walkers) : walkers_left_(walkers) {}

  void push(Window window) {
    {
      std::lock_guard guard(lock_);
      const std::uint64_t sequence = window.sequence;
      windows_.emplace(sequence, std::move(window));
    }
    changed_.notify_all();
  }

  void done() {
    {
      std::lock_guard guard(lock_);
      --walkers_left_;
    }
    changed_.notify_all();
  }

  // The window of `sequence`; none once every walker is done without it.
  std::optional<Window> pop(std::uint64_t sequence) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return windows_.contains(sequence) || walkers_left_ == 0; });
    const auto found = windows_.find(sequence);
    if (found == windows_.end()) return std::nullopt;
    Window window = std::move(found->second);
    windows_.erase(found);
    return window;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Window> windows_;
  int walkers_left_;
};

// Helper threads that walk windows besides the one that reads them; the
// calling thread only puts each walked window's apps into the map. Three
// with more than three cores, four with more than four: on a large file the
// walkers, not the reader or the calling thread, are what the map waits for.
constexpr int kFewestWalkers = 3;
constexpr int kMostWalkers = 4;

// Reads the windows on a helper thread, walks them on `walkers` more and puts
// their apps into `map` on this one, in the file's order, so that the map is
// the one a single walk gives. False, with nothing read, when the threads
// could not be started.
bool walk_on_several_threads(WindowReader& reader, const KeyIndices& keys, AppInfoMap& map, int walkers) {
  WindowQueue filled;
  WindowQueue empty;
  WalkedWindows walked(walkers);
  for (int i = 0; i < walkers + kWindowsInFlight; ++i) empty.push(Window{});
  std::atomic<bool> failed{false};
  std::vector<std::jthread> threads;
  // However this function is left, the helpers must not wait for a window
  // forever before they are joined.
  struct CloseOnExit {
    WindowQueue& empty;
    WindowQueue& filled;
    std::vector<std::jthread>& threads;
    ~CloseOnExit() {
      empty.close();
      filled.close();
      threads.clear();
    }
  } release_helpers{empty, filled, threads};
  // The walkers first: should no thread start, nothing has been read yet.
  try {
    threads.reserve(static_cast<std::size_t>(walkers) + 1);
    for (int i = 0; i < walkers; ++i) {
      threads.emplace_back([&] {
        try {
          while (auto window = filled.pop()) {
            window->apps.clear();
            read_records(window->view(), keys, window->apps);
            walked.push(std::move(*window));
          }
        } catch (...) {
          failed = true;
          filled.close();
        }
        walked.done();
      });
    }
  } catch (const std::system_error&) {
    if (threads.empty()) return false;
    // Fewer walkers than meant: the missing ones must not be waited for.
    for (auto i = static_cast<int>(threads.size()); i < walkers; ++i) walked.done();
  }
  try {
    threads.emplace_back([&] {
      // Whatever the reading throws ends it like a failed read; nothing may
      // escape the thread.
      try {
        std::uint64_t sequence = 0;
        while (auto window = empty.pop()) {
          if (!reader.next(*window)) break;
          window->sequence = sequence++;
          filled.push(std::move(*window));
        }
      } catch (...) {
        failed = true;
      }
      filled.close();
    });
  } catch (const std::system_error&) {
    return false;  // the walkers end once `filled` is closed on the way out
  }
  std::uint64_t sequence = 0;
  while (auto window = walked.pop(sequence++)) {
    map.assign_all(window->apps);
    empty.push(std::move(*window));
  }
  if (failed) map = AppInfoMap();
  return true;
}

// Reads the windows on a helper thread and walks them on this one. False,
// with nothing read, when no thread could be started.
bool walk_alongside_reading(WindowReader& reader, const KeyIndices& keys, AppInfoMap& map) {
  WindowQueue filled;
  WindowQueue empty;
  for (int i = 0; i < kWindowsInFlight; ++i) empty.push(Window{});
  std::jthread helper;
  std::atomic<bool> helper_failed{false};
  try {
    helper = std::jthread([&] {
      // Whatever the reading throws ends it like a failed read; nothing may
      // escape the thread.
      try {
        while (auto window = empty.pop()) {
          if (!reader.next(*window)) break;
          filled.push(std::move(*window));
        }
      } catch (...) {
        helper_failed = true;
      }
      filled.close();
    });
  } catch (const std::system_error&) {
    return false;
  }
  // Should walking stop early (an allocation failed), the helper must not
  // wait for a window forever before it is joined.
  struct CloseOnExit {
    WindowQueue& queue;
    ~CloseOnExit() { queue.close(); }
  } release_helper{empty};
  while (auto window = filled.pop()) {
    read_records(window->view(), keys, map);
    empty.push(std::move(*window));
  }
  if (helper_failed) map = AppInfoMap();
  return true;
}

}  // namespace

AppInfoMap read_app_info_file(const std::filesystem::path& path, std::size_t window_bytes) {
  const AppInfoFile file(path);
  const std::uint64_t size = file.size();
  char header[kHeaderSize];
  const auto header_read = size >= 8 ? file.read_at(0, header, kHeaderSize) : std::nullopt;
  if (!header_read) return {};
  const auto layout = app_info_layout(std::string_view(header, *header_read), size);
  if (!layout) return {};

  std::optional<KeyIndices> keys;
  if (layout->has_key_table()) {
    Window table;
    const auto table_length = static_cast<std::size_t>(size - layout->records_end);
    char* table_bytes = table.reserve(table_length);
    const auto table_read = table_bytes ? file.read_at(layout->records_end, table_bytes, table_length) : std::nullopt;
    if (!table_read) return {};
    keys = read_key_table(std::string_view(table_bytes, *table_read));
  } else {
    keys = inline_key_indices(layout->magic);
  }
  if (!keys) return {};

  AppInfoMap map;
  reserve_for_records(map, layout->records_end - layout->records_begin);
  WindowReader reader(file, *layout, *keys, window_bytes);
  // Records that fit one window are not worth a thread.
  const bool one_window = layout->records_end - layout->records_begin <= window_bytes;
  const auto cores = static_cast<int>(std::thread::hardware_concurrency());
  const int walkers = cores > kMostWalkers ? kMostWalkers : kFewestWalkers;
  const bool several_walkers = cores > kFewestWalkers;
  if (one_window || !(several_walkers ? walk_on_several_threads(reader, *keys, map, walkers)
                                      : walk_alongside_reading(reader, *keys, map))) {
    Window window;
    while (reader.next(window)) read_records(window.view(), *keys, map);
  }
  if (reader.failed()) return {};
  // Not shrunk: the room reserved beyond what was filled has never been
  // written, so it takes no memory, while shrinking would copy the whole map
  // into fresh pages (a few milliseconds for a large file).
  return map;
}

}  // namespace zf::steam::appinfo_detail
