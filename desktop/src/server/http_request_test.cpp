#include "desktop/src/server/http_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zf {
namespace {

TEST(HttpRequestHead, ReadsTheLineHeadersPathAndQuery) {
  const auto head = parse_request_head(
      "\r\nGET /v1/steam/na%6Des?ids=570,730 HTTP/1.1\r\nHost: 127.0.0.1:8787\r\nX-Empty:\r\nAuthorization:  Bearer t \r\n",
      100);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->method, "GET");
  EXPECT_EQ(head->target, "/v1/steam/na%6Des?ids=570,730");
  EXPECT_EQ(head->path, "/v1/steam/names");
  EXPECT_EQ(head->query, "ids=570,730");
  EXPECT_EQ(head->minor_version, 1);
  ASSERT_EQ(head->headers.size(), 3u);
  EXPECT_EQ(header_value(head->headers, "authorization"), "Bearer t");
  EXPECT_EQ(header_value(head->headers, "X-Empty"), "");
}

TEST(HttpRequestHead, RefusesWhatItCannotReadOneWay) {
  const struct {
    const char* text;
    int status;
  } cases[] = {
      {"", 400},
      {"GET /\r\n", 400},
      {"GET  / HTTP/1.1\r\n", 400},
      {"G(T / HTTP/1.1\r\n", 400},
      {"GET / HTTP/2.0\r\n", 505},
      {"GET / HTTPS/1.1\r\n", 400},
      {"GET / HTTP/1.1\r\nNo colon\r\n", 400},
      {"GET / HTTP/1.1\r\nBad name: x\r\n", 400},
      {"GET / HTTP/1.1\r\nA: b\r\n folded\r\n", 400},
      {"GET /\x01 HTTP/1.1\r\n", 400},
  };
  for (const auto& c : cases) {
    const auto head = parse_request_head(c.text, 100);
    ASSERT_FALSE(head) << c.text;
    EXPECT_EQ(head.error(), c.status) << c.text;
  }
}

TEST(HttpRequestHead, TakesAtMostTheHeadersItIsAllowed) {
  std::string text = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < 100; ++i) text += "A: b\r\n";
  EXPECT_TRUE(parse_request_head(text, 100));
  text += "A: b\r\n";
  const auto head = parse_request_head(text, 100);
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error(), 431);
}

TEST(HttpRequestBody, FramingIsReadOneWayOrRefused) {
  const struct {
    const char* headers;
    BodyFraming framing;
    std::uint64_t length;
    int refused;  // 0: taken
  } cases[] = {
      {"", BodyFraming::None, 0, 0},
      {"Content-Length: 0\r\n", BodyFraming::None, 0, 0},
      {"Content-Length: 12\r\n", BodyFraming::Length, 12, 0},
      {"Content-Length: 12\r\nContent-Length: 12\r\n", BodyFraming::Length, 12, 0},
      {"Transfer-Encoding: Chunked\r\n", BodyFraming::Chunked, 0, 0},
      {"Content-Length: 12\r\nContent-Length: 13\r\n", BodyFraming::None, 0, 400},
      {"Content-Length: -1\r\n", BodyFraming::None, 0, 400},
      {"Content-Length: 1x\r\n", BodyFraming::None, 0, 400},
      {"Content-Length: 99999999999999999999999\r\n", BodyFraming::None, 0, 400},
      {"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", BodyFraming::None, 0, 400},
      {"Transfer-Encoding: gzip, chunked\r\n", BodyFraming::None, 0, 400},
      {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", BodyFraming::None, 0, 400},
  };
  for (const auto& c : cases) {
    const auto head = parse_request_head(std::string("POST / HTTP/1.1\r\n") + c.headers, 100);
    ASSERT_TRUE(head) << c.headers;
    const auto frame = body_frame_of(*head);
    if (c.refused != 0) {
      ASSERT_FALSE(frame) << c.headers;
      EXPECT_EQ(frame.error(), c.refused);
      continue;
    }
    ASSERT_TRUE(frame) << c.headers;
    EXPECT_EQ(frame->framing, c.framing) << c.headers;
    EXPECT_EQ(frame->length, c.length) << c.headers;
  }
}

constexpr std::string_view kChunked = "4;ext=1\r\nWiki\r\n5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nTrailer: x\r\n\r\nNEXT";

TEST(ChunkedDecoder, DecodesWhateverPiecesTheBytesArriveIn) {
  // Every split of the text into two feeds gives the same body and stops at
  // the same byte.
  for (std::size_t split = 0; split <= kChunked.size(); ++split) {
    ChunkedDecoder decoder(1024);
    std::string body;
    std::size_t used = 0;
    auto state = decoder.feed(kChunked.substr(0, split), body, used);
    std::size_t total = used;
    if (state == ChunkedDecoder::State::NeedMore) {
      ASSERT_EQ(used, split);
      state = decoder.feed(kChunked.substr(split), body, used);
      total += used;
    }
    ASSERT_EQ(state, ChunkedDecoder::State::Done) << split;
    EXPECT_EQ(body, "Wikipedia in\r\n\r\nchunks.") << split;
    EXPECT_EQ(kChunked.substr(total), "NEXT") << split;
  }
}

TEST(ChunkedDecoder, StopsAtTheLimitAsSoonAsASizeLineSaysIt) {
  const struct {
    std::string_view text;
    ChunkedDecoder::State state;
  } cases[] = {
      {"10\r\n", ChunkedDecoder::State::NeedMore},
      {"11\r\n", ChunkedDecoder::State::TooLarge},
      {"8\r\n12345678\r\n9\r\n", ChunkedDecoder::State::TooLarge},
      {"FFFFFFFFFFFFFFFF\r\n", ChunkedDecoder::State::TooLarge},
      {"1FFFFFFFFFFFFFFFF\r\n", ChunkedDecoder::State::Malformed},
      {"x\r\n", ChunkedDecoder::State::Malformed},
      {"\r\n", ChunkedDecoder::State::Malformed},
      {"2\r\nabc\r\n", ChunkedDecoder::State::Malformed},
      {"2\nab\r\n", ChunkedDecoder::State::Malformed},
  };
  for (const auto& c : cases) {
    ChunkedDecoder decoder(16);
    std::string body;
    std::size_t used = 0;
    EXPECT_EQ(decoder.feed(c.text, body, used), c.state) << c.text;
    EXPECT_LE(body.size(), 16u);
  }
  // A size line without an end is not kept beyond its bound.
  ChunkedDecoder decoder(16);
  std::string body;
  std::size_t used = 0;
  EXPECT_EQ(decoder.feed(std::string(5000, '0'), body, used), ChunkedDecoder::State::Malformed);
}

TEST(HttpQuery, DecodesPlusAndEscapesInOrder) {
  const QueryParams params = parse_query("ids=570%2C730&gog=a+b&&flag&bad=%zz%4");
  EXPECT_EQ(params.find("ids")->second, "570,730");
  EXPECT_EQ(params.find("gog")->second, "a b");
  EXPECT_EQ(params.find("flag")->second, "");
  EXPECT_EQ(params.find("bad")->second, "%zz%4");
  EXPECT_EQ(percent_decoded("/a+b%2F", false), "/a+b/");
}

}  // namespace
}  // namespace zf
