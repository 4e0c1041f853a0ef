/*
 * Chooses the embedded file for a request path, inflates it and builds the page's content security
 * policy. A request first goes through find_page_file, which gives a table entry with its media
 * type, and then through page_file_body, which unpacks that entry and, in demo mode, marks the
 * entry document. Nothing is cached, so each call to page_file_body inflates the file anew.
 */
#include "desktop/src/page/page_files.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/net/hosts.hpp"
#include "core/util/env.hpp"
#include "core/util/utf8.hpp"

namespace zf {
namespace {

const EmbeddedFile* lookup(std::string_view path) {
  for (const auto& file : embedded_page_files()) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

// Compares whole segments, so "/a/../b" is caught and "/a..b" is not. The loop runs while start <=
// size so that a last segment without a slash after it, as in "/a/..", is checked too.
bool has_unsafe_segment(std::string_view path) {
  if (path.find('\\') != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string_view last_segment(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  const std::string name = ascii_lower(last_segment(path));
  // The name is in lower case by now, so "LOGO.PNG" matches ".png". It must also be longer than
  // the extension: a file called just ".png" gets the fallback type.
  for (const auto& [extension, type] : kTypes) {
    if (name.size() > extension.size() && name.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

std::optional<PageFile> find_page_file(std::string_view request_path) {
  if (request_path.empty() || request_path.front() != '/' || has_unsafe_segment(request_path)) return std::nullopt;
  if (request_path != "/") {
    if (const auto* file = lookup(request_path)) return PageFile{file, content_type_for(file->path)};
    // Any dot in the last segment counts as an extension. Without such a file, "/v1.2" gives
    // nothing, while "/v1.2/list" gives the entry document.
    if (last_segment(request_path).find('.') != std::string_view::npos) return std::nullopt;
  }
  const auto* index = lookup("/index.html");
  if (!index) return std::nullopt;
  return PageFile{index, content_type_for(index->path)};
}

// Inflates in chunks of 16384 bytes until zlib reports the end of the stream. Every return after a
// successful inflateInit2 must call inflateEnd first, or zlib's state leaks.
Expected<std::string, std::string> gunzip(std::span<const unsigned char> data, std::size_t size_limit) {
  z_stream stream{};
  // 16 + MAX_WBITS: expect a gzip header and trailer.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return make_unexpected(std::string("inflateInit2 failed"));
  stream.next_in = const_cast<unsigned char*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  std::array<unsigned char, 16384> chunk{};
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      inflateEnd(&stream);
      return make_unexpected(std::string("corrupt gzip data"));
    }
    const std::size_t produced = chunk.size() - stream.avail_out;
    // Checked before appending, so the result never grows past the limit; a result of exactly
    // size_limit bytes is accepted.
    if (out.size() + produced > size_limit) {
      inflateEnd(&stream);
      return make_unexpected(std::string("gzip data larger than expected"));
    }
    out.append(reinterpret_cast<const char*>(chunk.data()), produced);
    // zlib took the last input and gave no output, as when the data stops inside the gzip header.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
      inflateEnd(&stream);
      return make_unexpected(std::string("truncated gzip data"));
    }
  }
  inflateEnd(&stream);
  return out;
}

bool demo_mode_active() { return env_var(kDemoVariable) == std::optional<std::string>("1"); }

std::string mark_demo_document(std::string html, bool demo) {
  if (!demo) return html;
  const auto head = html.find("<head>");
  if (head == std::string::npos) return html;
  // 6 is the length of "<head>", so the marker comes before everything else in the head.
  html.insert(head + 6, kDemoMarker);
  return html;
}

Expected<std::string, std::string> page_file_body(const PageFile& page, std::size_t size_limit) {
  auto body = gunzip(page.file->gzip, size_limit);
  // The marker is added after the size check, so in demo mode the entry document may exceed
  // size_limit by the marker's length.
  if (body && page.file->path == "/index.html") *body = mark_demo_document(std::move(*body), demo_mode_active());
  return body;
}

// Image hosts come from the shared host lists, so a host added there is allowed here too. Scripts
// and fonts have no directive of their own and fall back to default-src 'self'.
std::string content_security_policy() {
  std::string images = "img-src 'self' asset: data: blob:";
  auto add = [&images](std::string_view host) {
    images += " https://";
    images += host;
  };
  for (auto host : hosts::kSteamImageHosts) add(host);
  add(hosts::kMicrosoftStoreImages);
  for (auto host : hosts::kGogImageHosts) add(host);
  return "default-src 'self'; " + images + "; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc:";
}

}  // namespace zf
