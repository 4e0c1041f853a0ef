#pragma once
// The page's files, built into the executable gzip-compressed, and the rules
// by which the window's custom scheme and the local API server serve them.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf {

struct EmbeddedFile {
  std::string_view path;                 // "/index.html", "/assets/index-3f2a.js"
  std::span<const unsigned char> gzip;   // the file, gzip-compressed
  std::size_t size;                      // length of the uncompressed file
};

// Every embedded file, sorted by path. Generated at build time from ui/dist,
// or from a one-file placeholder page when the page was not built.
std::span<const EmbeddedFile> embedded_page_files();

// True when the executable holds the placeholder page instead of ui/dist.
bool embedded_page_is_placeholder();

// A file chosen for a request path.
struct PageFile {
  const EmbeddedFile* file;
  std::string_view content_type;
};

// Maps a request path (without query or fragment) to an embedded file: the
// file itself when it exists, "/index.html" for "/" and for any path whose
// last segment has no file extension (the page's router owns those), and
// nothing for an unknown file. Paths containing ".." segments or a backslash
// never match.
std::optional<PageFile> find_page_file(std::string_view request_path);

// Media type for a path, by its extension ("text/html; charset=utf-8", ...).
std::string_view content_type_for(std::string_view path);

// Inflates a gzip member. Fails with a readable text on corrupt input or when
// the result would exceed `size_limit` bytes.
Expected<std::string, std::string> gunzip(std::span<const unsigned char> data, std::size_t size_limit);

// `zenfold --demo` sets this variable to "1" (desktop/demo/demo_env.hpp).
inline constexpr const char* kDemoVariable = "ZF_DEMO";

// True when the program runs on the bundled demo machine.
bool demo_mode_active();

// The meta element by which the entry document tells the page that it shows
// the demo machine, so that no command's result has to change.
inline constexpr std::string_view kDemoMarker = "<meta name=\"zf-demo\" content=\"1\" />";

// `html` with kDemoMarker inserted right after its "<head>" when `demo` is
// true; unchanged otherwise, and when there is no "<head>".
std::string mark_demo_document(std::string html, bool demo);

// The uncompressed bytes of a file chosen by find_page_file; the entry
// document carries kDemoMarker when demo_mode_active(). Fails as gunzip.
Expected<std::string, std::string> page_file_body(const PageFile& page, std::size_t size_limit);

// The page's content security policy: default-src, img-src (with the image
// hosts of core/net/hosts.hpp as https origins), style-src and connect-src, in
// this order, separated by "; ".
std::string content_security_policy();

}  // namespace zf
