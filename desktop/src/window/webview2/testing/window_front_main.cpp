// zf-window-front: the Windows window's answers for its page, without the
// window. The same route table as the WebView2 window (its security policy,
// version, updates and shell operations) behind the same ResourceRouter on
// the virtual host, fed with the web view's requests as lines of JSON on
// standard input and answering them on standard output, so that a browser
// driven by a test can route every request of the page's origin to it.
//
//   zf-window-front [--files PATH...] [--no-updates]
//
// Standard output, one JSON object per line:
//   {"script": text, "origin": text}  first: the document-start script the
//                                       window adds to its page
//   {"id": n, "status": n, "headers": [[name, value], ...], "body": hex}
//   {"event": "open_file_dialog" | "message" | "confirm" | "open_url", ...}
// Standard input, one request per line:
//   {"id": n, "method": text, "uri": text, "headers": [[name, value], ...], "body": hex}
// The shell's dialogs are answered at once by the test's stand-ins: the file
// dialog with the --files paths (null without them), a message with null,
// confirm with true; open_url is written down and succeeds. --no-updates
// leaves out check_update and install_update, as `zenfold serve` does.
// The program's own log lines go to standard error.
// The program ends when its input ends.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/page/page_files.hpp"
#include "desktop/src/page_routes/page_routes.hpp"
#include "desktop/src/window/shared/window_script.hpp"
#include "desktop/src/window/webview2/web_resource.hpp"

namespace {

std::mutex output_lock;
// Standard output as it was given; the descriptor 1 itself leads to standard
// error once main has begun.
std::FILE* answers = nullptr;

void write_line(const zf::Json& value) {
  const std::string line = zf::to_json_text(value) + "\n";
  std::lock_guard guard(output_lock);
  std::fwrite(line.data(), 1, line.size(), answers);
  std::fflush(answers);
}

std::string hex_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

int digit_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string bytes_of(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = digit_of(hex[i]);
    const int low = digit_of(hex[i + 1]);
    if (high < 0 || low < 0) break;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

zf::HttpHeaders headers_of(const zf::Json& list) {
  zf::HttpHeaders headers;
  if (!list.is_array()) return headers;
  for (const auto& pair : list) {
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  return headers;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  bool updates = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--no-updates") {
      updates = false;
    } else if (arg == "--files") {
      while (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") files.emplace_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: zf-window-front [--files PATH...] [--no-updates]\n");
      return 64;
    }
  }

  answers = ::fdopen(::dup(STDOUT_FILENO), "w");
  if (!answers || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("zf-window-front: standard output");
    return 70;
  }

  // As the window's start-up sets them (webview_desktop_windows.cpp,
  // window_loader_windows.cpp), with the test's stand-ins for the
  // dialogs and the opener.
  zf::PageRoutesOptions options;
  options.content_security_policy = zf::content_security_policy();
  options.app_version = std::string(zf::config::app_version());
  options.updates = updates;
  options.open_url = [](const std::string& url) -> zf::Expected<void, std::string> {
    write_line({{"event", "open_url"}, {"url", url}});
    return {};
  };
  options.dialogs = [&files](std::string_view op, const zf::Json& request, std::function<void(std::string)> respond) {
    write_line({{"event", std::string(op)}, {"options", request}});
    if (op == "open_file_dialog") {
      respond(files.empty() ? "null" : zf::to_json_text(zf::Json(files)));
    } else {
      respond(op == "confirm" ? "true" : "null");
    }
  };
  zf::PageRoutes routes(std::move(options));
  const zf::ResourceRouter router(std::string(zf::kVirtualHostOrigin), zf::content_security_policy(),
                                  [&routes](zf::PageRequest request, zf::PageResponder respond) {
                                    routes.handle(std::move(request), std::move(respond));
                                  });

  write_line({{"script", zf::window_script(zf::kVirtualHostOrigin, true)}, {"origin", zf::kVirtualHostOrigin}});
  std::string line;
  while (std::getline(std::cin, line)) {
    const zf::Json message = zf::parse_json_within(line, zf::kMaxOutsideJsonDepth);
    if (!message.is_object() || !message.contains("id")) {
      std::fprintf(stderr, "zf-window-front: not a request: %s\n", line.c_str());
      continue;
    }
    zf::WebRequest request;
    request.method = message.value("method", std::string("GET"));
    request.uri = message.value("uri", std::string());
    request.headers = headers_of(message.value("headers", zf::Json::array()));
    request.body = bytes_of(message.value("body", std::string()));
    router.handle(std::move(request), [id = message["id"]](zf::WebResponse response) {
      zf::Json headers = zf::Json::array();
      for (const auto& [name, value] : response.headers) headers.push_back(zf::Json::array({name, value}));
      write_line({{"id", id}, {"status", response.status}, {"headers", headers}, {"body", hex_of(response.body)}});
    });
  }
  return 0;
}
