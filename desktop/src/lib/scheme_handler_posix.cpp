#include "desktop/src/lib/scheme_handler.hpp"

#include <string>

#include "core/util/process.hpp"
#include "core/util/utf8.hpp"

namespace zf {

SchemeHandler scheme_handler_state(std::string_view scheme) {
  const auto answer =
      run_and_capture("xdg-mime", {"query", "default", "x-scheme-handler/" + std::string(scheme)});
  if (!answer || answer->exit_code != 0) return SchemeHandler::Unknown;
  return trim_unicode_space(answer->standard_output).empty() ? SchemeHandler::Missing : SchemeHandler::Registered;
}

}  // namespace zf
