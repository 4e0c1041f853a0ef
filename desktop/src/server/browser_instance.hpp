#pragma once
// How a second start of the browser mode finds the running one.
//
// The running instance keeps a per-user file (private_file.hpp),
// "browser-mode.json" in private_state_dir():
//
//     {"port": 49731, "secret": "<64 hex digits>"}
//
// The secret is not the page's token; it admits only
//
//     POST /v1/browser/page   Authorization: Bearer <secret>
//     200 {"opened": true}                          a new page was opened
//     502 {"error": "open_failed", "detail": …}     the opener failed
//
// on which the running instance opens the browser on a new one-time address.
// A file whose instance does not answer that way is stale (its process
// ended without removing it, or another instance replaced it): the new start
// then serves by itself and writes its own file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf {

inline constexpr std::string_view kBrowserInstanceFileName = "browser-mode.json";
inline constexpr std::string_view kBrowserPagePath = "/v1/browser/page";
// Beside the file: held by a start while it looks for a running instance and,
// when none answers, until its own file is written.
inline constexpr std::string_view kBrowserLockFileName = "browser-mode.lock";
// In lasting_state_dir(): the port of the last start, as decimal text.
inline constexpr std::string_view kBrowserPortFileName = "browser-port";

struct BrowserInstance {
  int port = 0;
  std::string secret;
};

std::string browser_instance_text(const BrowserInstance& instance);

// None unless the text is an object with a port in 1..65535 and a secret of
// 64 lower-case hex digits.
std::optional<BrowserInstance> parse_browser_instance(std::string_view text);

// The file's place: private_state_dir() / kBrowserInstanceFileName.
Expected<std::filesystem::path, std::string> browser_instance_file();

enum class PageRequestOutcome {
  Opened,      // the running instance opened a page
  OpenFailed,  // it answered, but its opener failed (detail says why)
  Stale,       // nothing answered as a running instance would (detail says what happened)
};

struct PageRequestAnswer {
  PageRequestOutcome outcome;
  std::string detail;
};

// Asks the instance on 127.0.0.1:<port> to open a new page.
PageRequestAnswer request_page(const BrowserInstance& instance);

}  // namespace zf
