// To load a module, its bytes are copied into an anonymous in-memory file
// (sealed against change) and opened from there; where such files are not
// available, into an unlinked temporary file.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A descriptor of a file holding the module, or -1 with `error` set.
int module_file(const unsigned char* begin, std::size_t size, const char* name, std::string& error) {
#if defined(MFD_CLOEXEC) && defined(MFD_ALLOW_SEALING)
  int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd >= 0) {
    if (write_all(fd, begin, size)) {
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
      return fd;
    }
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
#endif
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/" + name + "-XXXXXX";
  const int temp = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (temp < 0) {
    error = std::strerror(errno);
    return -1;
  }
  ::unlink(pattern.c_str());
  if (!write_all(temp, begin, size)) {
    error = std::strerror(errno);
    ::close(temp);
    return -1;
  }
  return temp;
}

}  // namespace

void* load_embedded_module(const unsigned char* begin, const unsigned char* end, const char* name,
                           const char* entry) {
  std::string error;
  const int fd = module_file(begin, static_cast<std::size_t>(end - begin), name, error);
  if (fd < 0) {
    std::fprintf(stderr, "zenfold: cannot prepare the %s module: %s\n", name, error.c_str());
    return nullptr;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Every symbol is bound now, so a module that does not fit this program
  // fails here rather than in the middle of its work.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  if (!module) {
    std::fprintf(stderr, "zenfold: cannot load the %s module: %s\n", name, ::dlerror());
    return nullptr;
  }
  void* address = ::dlsym(module, entry);
  if (!address) std::fprintf(stderr, "zenfold: the %s module has no entry: %s\n", name, ::dlerror());
  return address;
}

}  // namespace zf
