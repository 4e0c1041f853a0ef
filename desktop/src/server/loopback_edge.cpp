#include "desktop/src/server/loopback_edge.hpp"

#include "desktop/src/page/page_files.hpp"

namespace zf {

std::string served_page_policy() { return content_security_policy() + "; frame-ancestors 'none'"; }

bool made_by_another_site(std::string_view sec_fetch_site) {
  return sec_fetch_site == "cross-site" || sec_fetch_site == "same-site";
}

}  // namespace zf
