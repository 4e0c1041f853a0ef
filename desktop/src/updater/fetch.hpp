#pragma once
// The updater's own HTTPS GET on libcurl: the program's User-Agent, the
// program's trusted roots and connect-to settings, HTTPS only (redirects
// included), at most 5 redirects, a 30 s connect time-out and a 60 s stall
// limit. Separate from the shared client of the core: manifests and packages
// are not subject to its allow-list or body limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/util/result.hpp"

namespace zf::updater {

enum class FetchFailure {
  Unreachable,  // the host could not be resolved or connected to, or timed out
  Transfer,     // any other transport or TLS failure
  Status,       // the final answer had a status of 400 or above
  TooLarge,     // the body exceeded the limit
};

struct FetchError {
  FetchFailure kind;
  long status = 0;    // for Status
  std::string text;     // libcurl's detailed description (may name hosts and ports)
  std::string summary;  // libcurl's fixed text for the error code
};

// Called for every received piece of the final response's body (never for an
// error status), with the response's Content-Length when it announced one.
using BodyChunkSink = std::function<void(std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> length)>;

// Fetches `url` and returns the body's bytes. Blocking; safe to call from
// several threads at once (each call uses its own handle).
Expected<std::string, FetchError> https_get(const std::string& url, std::size_t body_limit,
                                            const BodyChunkSink& on_chunk = {});

// Checks that `url` parses as an absolute URL; the error is libcurl's text.
Expected<void, std::string> check_url_syntax(const std::string& url);

}  // namespace zf::updater
