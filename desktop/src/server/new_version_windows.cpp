#include "desktop/src/server/browser_mode.hpp"

namespace zf {

// The installer ends the running program and starts the new version itself.
std::function<Expected<void, std::string>()> new_version_starter(std::filesystem::path, std::vector<std::string>) {
  return {};
}

}  // namespace zf
