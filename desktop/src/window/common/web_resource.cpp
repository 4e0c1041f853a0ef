#include "desktop/src/window/common/web_resource.hpp"

#include <memory>

#include "core/util/utf8.hpp"
#include "desktop/src/lib/cover_route.hpp"
#include "desktop/src/page/page_files.hpp"

namespace zf {
namespace {

constexpr std::size_t kPageFileLimit = 64u << 20;

bool ascii_equal(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

WebResponse text_response(int status, std::string body) {
  return {status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(body)};
}

void add_policy(WebResponse& response, const std::string& policy) {
  for (const auto& [name, value] : response.headers) {
    if (ascii_equal(name, "Content-Security-Policy")) return;
  }
  response.headers.emplace_back("Content-Security-Policy", policy);
}

}  // namespace

std::optional<std::string> target_on_origin(std::string_view uri, std::string_view origin) {
  if (uri.size() < origin.size() || !ascii_equal(uri.substr(0, origin.size()), origin)) return std::nullopt;
  std::string_view rest = uri.substr(origin.size());
  if (rest.empty()) return std::string("/");
  if (rest.front() == '?') return "/" + std::string(rest);
  if (rest.front() != '/') return std::nullopt;  // another host or a port: "…example.evil", "…example:8443"
  const auto end = rest.find('#');
  return std::string(rest.substr(0, end));
}

std::string_view header_value(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (ascii_equal(key, name)) return value;
  }
  return {};
}

std::string header_block(const HeaderList& headers) {
  auto clean = [](std::string text) {
    for (char& c : text) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
  };
  std::string block;
  for (const auto& [name, value] : headers) {
    if (!block.empty()) block += "\r\n";
    block += clean(name) + ": " + clean(value);
  }
  return block;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

WebResponse page_file_response(std::string_view method, std::string_view path) {
  const auto page = find_page_file(path);
  if (!page) return text_response(404, "Not Found");
  auto body = page_file_body(*page, kPageFileLimit);
  if (!body) return text_response(500, body.error());
  WebResponse response{200,
                       {{"Content-Type", std::string(page->content_type)},
                        {"Cache-Control", "no-cache"},
                        {"X-Content-Type-Options", "nosniff"}},
                       std::move(*body)};
  if (method == "HEAD") response.body.clear();
  return response;
}

ResourceRouter::ResourceRouter(std::string origin, std::string content_security_policy, Routes routes, RunJob run_cover)
    : origin_(std::move(origin)),
      policy_(std::move(content_security_policy)),
      routes_(std::move(routes)),
      run_cover_(std::move(run_cover)) {}

void ResourceRouter::handle(WebRequest request, Answer answer) const {
  auto finish = [policy = policy_, answer = std::move(answer)](WebResponse response) {
    add_policy(response, policy);
    answer(std::move(response));
  };
  const auto target = target_on_origin(request.uri, origin_);
  if (!target) {
    finish(text_response(404, "Not Found"));
    return;
  }
  const std::string path = target->substr(0, target->find('?'));
  if (path.starts_with("/v1/")) {
    if (!routes_) {
      finish(text_response(404, "Not Found"));
      return;
    }
    routes_(std::move(request), *target, std::move(finish));
    return;
  }
  if (request.method != "GET" && request.method != "HEAD") {
    WebResponse refused = text_response(405, "Method Not Allowed");
    refused.headers.emplace_back("Allow", "GET, HEAD");
    finish(std::move(refused));
    return;
  }
  if (is_cover_path(path)) {
    std::string if_none_match(header_value(request.headers, "If-None-Match"));
    run_cover_([path, if_none_match = std::move(if_none_match), finish = std::move(finish)]() mutable {
      CoverReply reply = cover_reply(path, if_none_match);
      WebResponse response{reply.status, {}, std::move(reply.body)};
      if (!reply.content_type.empty()) response.headers.emplace_back("Content-Type", reply.content_type);
      for (auto& header : reply.headers) response.headers.push_back(std::move(header));
      finish(std::move(response));
    });
    return;
  }
  finish(page_file_response(request.method, path));
}

}  // namespace zf
