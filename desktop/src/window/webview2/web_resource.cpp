#include "desktop/src/window/webview2/web_resource.hpp"

#include <utility>

#include "core/util/utf8.hpp"

namespace zf {
namespace {

bool ascii_equal(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

WebResponse web_response(PageResponse response, const std::string& policy) {
  WebResponse web{response.status, {}, std::move(response.body)};
  if (!response.content_type.empty()) web.headers.emplace_back("Content-Type", std::move(response.content_type));
  bool has_policy = false;
  for (auto& header : response.headers) {
    has_policy = has_policy || ascii_equal(header.first, "Content-Security-Policy");
    web.headers.push_back(std::move(header));
  }
  if (!has_policy) web.headers.emplace_back("Content-Security-Policy", policy);
  return web;
}

}  // namespace

std::optional<std::string> target_on_origin(std::string_view uri, std::string_view origin) {
  if (uri.size() < origin.size() || !ascii_equal(uri.substr(0, origin.size()), origin)) return std::nullopt;
  std::string_view rest = uri.substr(origin.size());
  if (rest.empty()) return std::string("/");
  if (rest.front() == '?') return "/" + std::string(rest.substr(0, rest.find('#')));
  if (rest.front() != '/') return std::nullopt;  // another host or a port: "…example.evil", "…example:8443"
  return std::string(rest.substr(0, rest.find('#')));
}

std::string header_block(const HttpHeaders& headers) {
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
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
  }
}

ResourceRouter::ResourceRouter(std::string origin, std::string content_security_policy, Routes routes)
    : origin_(std::move(origin)), policy_(std::move(content_security_policy)), routes_(std::move(routes)) {}

void ResourceRouter::handle(WebRequest request, Answer answer) const {
  const auto target = target_on_origin(request.uri, origin_);
  if (!target || !routes_) {
    answer(web_response({404, "text/plain; charset=utf-8", {}, "Not Found"}, policy_));
    return;
  }
  const auto question = target->find('?');
  PageRequest app;
  app.method = std::move(request.method);
  app.path = target->substr(0, question);
  if (question != std::string::npos) app.query = target->substr(question + 1);
  app.headers = std::move(request.headers);
  app.body = std::move(request.body);
  routes_(std::move(app), [policy = policy_, answer = std::move(answer)](PageResponse response) {
    answer(web_response(std::move(response), policy));
  });
}

}  // namespace zf
