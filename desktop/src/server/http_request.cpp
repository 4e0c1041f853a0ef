#include "desktop/src/server/http_request.hpp"

#include <fmt/format.h>

#include <charconv>

#include "core/util/utf8.hpp"

namespace zf {
namespace {

// The longest chunk-size line with its extensions that is read.
constexpr std::size_t kMaxChunkLine = 4096;

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const auto start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The next line of `text` without its CRLF (a bare LF is taken too).
std::string_view take_line(std::string_view& text) {
  const auto end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

Expected<HttpHead, int> parse_request_head(std::string_view text, std::size_t max_headers) {
  std::string_view line;
  do {
    if (text.empty()) return make_unexpected(400);
    line = take_line(text);
  } while (line.empty());
  HttpHead head;
  const auto first_space = line.find(' ');
  const auto last_space = line.rfind(' ');
  if (first_space == std::string_view::npos || last_space == first_space) return make_unexpected(400);
  const std::string_view method = line.substr(0, first_space);
  const std::string_view target = line.substr(first_space + 1, last_space - first_space - 1);
  const std::string_view version = line.substr(last_space + 1);
  if (!is_token(method) || target.empty() || target.find(' ') != std::string_view::npos) return make_unexpected(400);
  if (!version.starts_with("HTTP/")) return make_unexpected(400);
  if (version == "HTTP/1.1") {
    head.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    head.minor_version = 0;
  } else {
    return make_unexpected(505);
  }
  for (const char c : target) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return make_unexpected(400);
  }
  head.method = method;
  head.target = target;
  const auto question = target.find('?');
  head.path = percent_decoded(target.substr(0, question), false);
  if (question != std::string_view::npos) head.query = target.substr(question + 1);
  while (!text.empty()) {
    line = take_line(text);
    if (line.empty()) continue;
    if (head.headers.size() == max_headers) return make_unexpected(431);
    // Folded continuation lines are obsolete and refused.
    if (line.front() == ' ' || line.front() == '\t') return make_unexpected(400);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return make_unexpected(400);
    const std::string_view value = trimmed(line.substr(colon + 1));
    for (const char c : value) {
      if (c == '\0' || c == '\r' || c == '\n') return make_unexpected(400);
    }
    head.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return head;
}

Expected<BodyFrame, int> body_frame_of(const HttpHead& head) {
  BodyFrame frame;
  bool has_length = false;
  bool has_coding = false;
  for (const auto& [name, value] : head.headers) {
    if (ascii_iequals(name, "Content-Length")) {
      std::uint64_t length = 0;
      const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (value.empty() || error != std::errc() || last != value.data() + value.size()) return make_unexpected(400);
      if (has_length && length != frame.length) return make_unexpected(400);
      has_length = true;
      frame.length = length;
    } else if (ascii_iequals(name, "Transfer-Encoding")) {
      if (has_coding || !ascii_iequals(trimmed(value), "chunked")) return make_unexpected(400);
      has_coding = true;
    }
  }
  if (has_length && has_coding) return make_unexpected(400);
  if (has_coding) frame.framing = BodyFraming::Chunked;
  else if (has_length && frame.length > 0) frame.framing = BodyFraming::Length;
  return frame;
}

ChunkedDecoder::State ChunkedDecoder::feed(std::string_view input, std::string& body, std::size_t& used) {
  used = 0;
  // Adds bytes to the line being read; true once it is complete.
  const auto read_line = [&]() -> std::optional<bool> {
    const auto end = input.find('\n', used);
    const std::size_t take = (end == std::string_view::npos ? input.size() : end + 1) - used;
    if (line_.size() + take > kMaxChunkLine) return std::nullopt;
    line_.append(input.substr(used, take));
    used += take;
    return end != std::string_view::npos;
  };
  while (used < input.size() || step_ == Step::Data) {
    switch (step_) {
      case Step::SizeLine: {
        const auto complete = read_line();
        if (!complete) return State::Malformed;
        if (!*complete) return State::NeedMore;
        std::string_view line = line_;
        if (!line.ends_with("\r\n")) return State::Malformed;
        line.remove_suffix(2);
        line = trimmed(line.substr(0, line.find(';')));
        std::uint64_t size = 0;
        const auto [last, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
        if (line.empty() || error != std::errc() || last != line.data() + line.size()) return State::Malformed;
        line_.clear();
        if (size > max_body_ - std::min<std::uint64_t>(max_body_, body.size())) return State::TooLarge;
        remaining_ = size;
        step_ = size == 0 ? Step::Trailer : Step::Data;
        break;
      }
      case Step::Data: {
        if (remaining_ == 0) {
          step_ = Step::DataEnd;
          break;
        }
        if (used == input.size()) return State::NeedMore;
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, input.size() - used));
        body.append(input.substr(used, take));
        used += take;
        remaining_ -= take;
        break;
      }
      case Step::DataEnd: {
        const auto complete = read_line();
        if (!complete) return State::Malformed;
        if (!*complete) return State::NeedMore;
        if (line_ != "\r\n") return State::Malformed;
        line_.clear();
        step_ = Step::SizeLine;
        break;
      }
      case Step::Trailer: {
        const auto complete = read_line();
        if (!complete) return State::Malformed;
        if (!*complete) return State::NeedMore;
        const bool last = line_ == "\r\n";
        line_.clear();
        if (last) return State::Done;
        break;
      }
    }
  }
  return State::NeedMore;
}

std::string percent_decoded(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plus_is_space && c == '+' ? ' ' : c);
  }
  return out;
}

QueryParams parse_query(std::string_view query) {
  QueryParams params;
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    query.remove_prefix(end == std::string_view::npos ? query.size() : end + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    const std::string_view name = pair.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    params.emplace(percent_decoded(name, true), percent_decoded(value, true));
  }
  return params;
}

std::string status_line(int status) {
  std::string_view reason = "Unknown";
  switch (status) {
    case 100: reason = "Continue"; break;
    case 200: reason = "OK"; break;
    case 202: reason = "Accepted"; break;
    case 204: reason = "No Content"; break;
    case 304: reason = "Not Modified"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 405: reason = "Method Not Allowed"; break;
    case 408: reason = "Request Timeout"; break;
    case 409: reason = "Conflict"; break;
    case 413: reason = "Payload Too Large"; break;
    case 431: reason = "Request Header Fields Too Large"; break;
    case 500: reason = "Internal Server Error"; break;
    case 501: reason = "Not Implemented"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    case 505: reason = "HTTP Version Not Supported"; break;
    default: break;
  }
  return fmt::format("HTTP/1.1 {} {}\r\n", status, reason);
}

}  // namespace zf
