#include "desktop/src/lib/config.hpp"

namespace zf::config {

// Only this file is compiled with the version a release sets, so that a
// release build differs from an ordinary one in this one object.
std::string_view app_version() {
#ifdef ZF_APP_VERSION_OVERRIDE
  return ZF_APP_VERSION_OVERRIDE;
#else
  return kAppVersion;
#endif
}

}  // namespace zf::config
