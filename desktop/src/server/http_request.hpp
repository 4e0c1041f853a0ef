#pragma once
// The pieces of an HTTP/1.1 request as the loopback server reads them
// (http_server.hpp): the request line and headers, the body's framing, a
// chunked body decoded as it arrives, and the query. Pure functions over
// bytes, each bounded by what it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/util/result.hpp"
#include "desktop/src/page_routes/page_routes.hpp"
#include "desktop/src/server/api_routes.hpp"

namespace zf {

struct HttpHead {
  std::string method;  // as sent: "GET", "POST", ...
  std::string target;  // as sent: "/v1/steam/names?ids=570"
  std::string path;    // the target before "?", percent-decoded
  std::string query;   // the text after "?", empty when none
  int minor_version = 1;  // HTTP/1.<minor>
  HttpHeaders headers;    // in order; names as sent
};

// The head of a request: the text up to, not including, the empty line.
// Leading empty lines are skipped. An error is the status to answer: 400 for
// a malformed line, 431 beyond `max_headers` headers, 505 for a version other
// than HTTP/1.0 or 1.1.
Expected<HttpHead, int> parse_request_head(std::string_view text, std::size_t max_headers);

enum class BodyFraming { None, Length, Chunked };

struct BodyFrame {
  BodyFraming framing = BodyFraming::None;
  std::uint64_t length = 0;  // for Length
};

// How the body of `head` is framed. A request naming both a length and a
// transfer coding, lengths that differ, or a coding other than chunked is
// refused (400): a server and whatever sits in front of it must never read
// one request two ways.
Expected<BodyFrame, int> body_frame_of(const HttpHead& head);

// Decodes a chunked body as its bytes arrive, without keeping more than it
// was given. Chunk extensions and trailers are read and dropped.
class ChunkedDecoder {
 public:
  enum class State { NeedMore, Done, Malformed, TooLarge };

  // `max_body`: the decoded size beyond which feeding stops with TooLarge,
  // which is known as soon as a chunk's size line says it.
  explicit ChunkedDecoder(std::size_t max_body) : max_body_(max_body) {}

  // Decodes from the front of `input` into `body`; `used` is how many bytes
  // of `input` belong to the body (after Done, the rest is the next request).
  State feed(std::string_view input, std::string& body, std::size_t& used);

 private:
  enum class Step { SizeLine, Data, DataEnd, Trailer };
  Step step_ = Step::SizeLine;
  std::string line_;  // the line being read
  std::uint64_t remaining_ = 0;
  std::size_t max_body_;
};

// The parameters of a query text, '+' and percent escapes decoded, in order.
QueryParams parse_query(std::string_view query);

// Percent escapes decoded (and '+' as a space when `plus_is_space`); an
// escape that is not two hex digits stays as it is.
std::string percent_decoded(std::string_view text, bool plus_is_space);

// "HTTP/1.1 <status> <reason>\r\n" for the statuses this server answers.
std::string status_line(int status);

}  // namespace zf
