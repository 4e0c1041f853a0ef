// To load a module, its bytes are copied into a file and opened from there,
// trying in turn: an anonymous in-memory file (sealed against change), an
// unlinked file in the temporary folder, and a file in the user's cache
// folder (for a system without in-memory files whose temporary folder
// refuses to run code, "noexec").
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "desktop/src/app/module_loader.hpp"

namespace zf {
namespace {

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

struct Bytes {
  const unsigned char* begin;
  std::size_t size;
};

// Opens the module held by `fd` and looks up `entry`; closes `fd`.
Expected<void*, std::string> open_from(int fd, const char* entry) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Every symbol is bound now, so a module that does not fit this program
  // fails here rather than in the middle of its work.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  if (!module) return make_unexpected(std::string(::dlerror()));
  void* address = ::dlsym(module, entry);
  if (!address) return make_unexpected("no entry: " + std::string(::dlerror()));
  return address;
}

Expected<void*, std::string> from_memory(Bytes bytes, const char* name, const char* entry) {
#if defined(MFD_CLOEXEC) && defined(MFD_ALLOW_SEALING)
  const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return make_unexpected(std::string(std::strerror(errno)));
  if (!write_all(fd, bytes.begin, bytes.size)) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return make_unexpected(reason);
  }
  ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return open_from(fd, entry);
#else
  return make_unexpected(std::string("no in-memory files here"));
#endif
}

// An unlinked copy in `folder` (made, mode 0700, when missing).
Expected<void*, std::string> from_folder(Bytes bytes, const std::filesystem::path& folder, const char* name,
                                         const char* entry) {
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  ::mkdir(folder.c_str(), 0700);
  std::string pattern = (folder / (std::string(name) + "-XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return make_unexpected(std::string(std::strerror(errno)));
  ::unlink(pattern.c_str());
  if (!write_all(fd, bytes.begin, bytes.size)) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return make_unexpected(reason);
  }
  return open_from(fd, entry);
}

std::filesystem::path temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

// $XDG_CACHE_HOME/zenfold or ~/.cache/zenfold; empty when neither is known.
std::filesystem::path cache_folder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache == '/') return std::filesystem::path(cache) / "zenfold";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".cache" / "zenfold";
  return {};
}

}  // namespace

Expected<void*, std::string> load_embedded_module(const unsigned char* begin, const unsigned char* end, const char* name,
                                                  const char* entry) {
  const Bytes bytes{begin, static_cast<std::size_t>(end - begin)};
  std::string reasons;
  auto loaded = from_memory(bytes, name, entry);
  if (loaded) return loaded;
  reasons = "memfd: " + loaded.error();
  const auto temporary = temporary_folder();
  loaded = from_folder(bytes, temporary, name, entry);
  if (loaded) return loaded;
  reasons += "; " + temporary.string() + ": " + loaded.error();
  if (const auto cache = cache_folder(); !cache.empty()) {
    loaded = from_folder(bytes, cache, name, entry);
    if (loaded) return loaded;
    reasons += "; " + cache.string() + ": " + loaded.error();
  }
  return make_unexpected("cannot load the " + std::string(name) + " module (" + reasons + ")");
}

}  // namespace zf
