#include "core/steam/root.hpp"

namespace zf::steam {

std::vector<RootCandidate> system_root_candidates(const std::optional<std::string>& home) {
  std::vector<RootCandidate> list;
  if (!home) return list;
  // Where Steam lives on Linux: the client's own link, the native install and
  // the Flatpak sandbox.
  for (const char* leaf : {".steam/steam", ".local/share/Steam", ".var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
    std::string path = *home;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    list.push_back(RootCandidate{path + leaf, RootSource::Platform});
  }
  return list;
}

}  // namespace zf::steam
