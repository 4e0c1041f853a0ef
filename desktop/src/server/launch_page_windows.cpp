#include "desktop/src/server/launch_page.hpp"

namespace zf {

// Browsers on Windows run as the user and read the user's local folder.
bool default_browser_reads_private_files() { return true; }

}  // namespace zf
