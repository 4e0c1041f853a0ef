#include "core/steam/root.hpp"

namespace zf::steam {

// Linux has no registry entry of the Steam client; its usual folders come
// from home_steam_folders().
std::vector<RootCandidate> system_root_candidates() { return {}; }

}  // namespace zf::steam
