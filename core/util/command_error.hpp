#pragma once
#include <string>

#include "core/util/json.hpp"

namespace zf {

// The one error value of every command: a short snake_case code the page
// branches on, and a human-readable (normally Chinese) detail.
struct CommandError {
  std::string code;
  std::string detail;

  bool operator==(const CommandError&) const = default;
};

// {"code":…,"detail":…}, in that order.
inline Json to_json(const CommandError& error) {
  Json out = Json::object();
  out["code"] = error.code;
  out["detail"] = error.detail;
  return out;
}

}  // namespace zf
