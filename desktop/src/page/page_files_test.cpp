/*
 * Follows the embedded page from request path to body: find_page_file picks a file, gunzip unpacks
 * its stored bytes, and page_file_body yields the text to serve, with the demo marker in the entry
 * document while the demo variable is on. gzip_of builds compressed input in memory, so the gunzip
 * tests do not depend on the embedded files. The last test changes the process environment, which
 * later tests in the same process share.
 */
#include "desktop/src/page/page_files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/net/hosts.hpp"
#include "core/util/env.hpp"

namespace zf {
namespace {

std::vector<unsigned char> gzip_of(const std::string& text) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // wrapper.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the worst-case size, so the single Z_FINISH call below can end the stream
  // without a loop that grows the buffer.
  std::vector<unsigned char> out(deflateBound(&stream, text.size()) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(PageFiles, EmbedsAnEntryDocumentThatInflatesToItsSize) {
  const auto page = find_page_file("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  // The second argument caps the inflated size, here at 64 MiB.
  auto body = gunzip(page->file->gzip, 64u << 20);
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(body->size(), page->file->size);
  EXPECT_NE(body->find("<html"), std::string::npos);
}

TEST(PageFiles, EveryEmbeddedFileIsFoundUnderItsOwnPath) {
  for (const auto& file : embedded_page_files()) {
    const auto page = find_page_file(file.path);
    ASSERT_TRUE(page) << file.path;
    // Compares addresses, not contents: if two entries shared a path, the lookup could return only
    // one and the other would fail here.
    EXPECT_EQ(page->file, &file);
  }
}

struct LookupCase {
  const char* path;
  bool index;  // answered with index.html
  bool found;
};

TEST(PageFiles, MapsRequestPaths) {
  // Paths whose last segment has no dot get the entry document, so page routes such as
  // /library/game/570 load directly. A missing script or picture stays a miss instead of being
  // answered with HTML. Relative paths, dot-dot segments and backslashes are refused.
  const LookupCase cases[] = {
      {"/", true, true},
      {"/library", true, true},
      {"/library/game/570", true, true},
      {"/settings/", true, true},
      {"/assets/missing.js", false, false},
      {"/favicon-none.png", false, false},
      {"/library/cover.jpg", false, false},
      {"", false, false},
      {"index.html", false, false},
      {"/../index.html", false, false},
      {"/assets/..", false, false},
      {"/a\\b", false, false},
  };
  for (const auto& row : cases) {
    const auto page = find_page_file(row.path);
    EXPECT_EQ(page.has_value(), row.found) << row.path;
    // The check for a value keeps a failed lookup, already reported above, from being
    // dereferenced.
    if (page && row.index) {
      EXPECT_EQ(page->file->path, "/index.html") << row.path;
    }
  }
}

// The extension is compared without regard to case, and a name that only starts with a dot, as in
// /.js, has none.
TEST(PageFiles, NamesMediaTypesByExtension) {
  EXPECT_EQ(content_type_for("/assets/index-1a2b.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/index-1a2b.CSS"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/logo.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("/fonts/a.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("/README"), "application/octet-stream");
  EXPECT_EQ(content_type_for("/.js"), "application/octet-stream");
}

TEST(Gunzip, RoundTripsText) {
  const std::string text(100000, 'z');
  // The limit equals the exact output size, so it is inclusive; the next test goes one byte over,
  // 5000 against 4999.
  auto out = gunzip(gzip_of(text), text.size());
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, text);
}

TEST(Gunzip, RefusesOutputOverTheLimit) {
  auto out = gunzip(gzip_of(std::string(5000, 'a')), 4999);
  ASSERT_FALSE(out);
}

TEST(Gunzip, FailsCleanlyOnEveryTruncation) {
  const auto data = gzip_of("Zenfold · 禅叠馆 — the page");
  // Stops one byte short of the full data. The longest prefixes hold all the compressed text and
  // lack only part of the gzip trailer, yet must fail too.
  for (std::size_t length = 0; length < data.size(); ++length) {
    EXPECT_FALSE(gunzip(std::span(data.data(), length), 1 << 20)) << length;
  }
}

TEST(Gunzip, RejectsCorruptData) {
  auto data = gzip_of("some text that compresses");
  // Flips the first gzip signature byte, 0x1f to 0xe0, so the header is no longer recognised.
  data[0] ^= 0xff;
  EXPECT_FALSE(gunzip(data, 1 << 20));
}

TEST(ContentSecurityPolicy, HasFourDirectivesWithTheImageHosts) {
  const std::string policy = content_security_policy();
  EXPECT_TRUE(policy.starts_with("default-src 'self'; img-src 'self' asset: data: blob: https://")) << policy;
  EXPECT_NE(policy.find("; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc:"), std::string::npos) << policy;
  for (auto host : hosts::kSteamImageHosts) EXPECT_NE(policy.find("https://" + std::string(host)), std::string::npos);
  for (auto host : hosts::kGogImageHosts) EXPECT_NE(policy.find("https://" + std::string(host)), std::string::npos);
  EXPECT_NE(policy.find("https://" + std::string(hosts::kMicrosoftStoreImages)), std::string::npos);
  EXPECT_NE(policy.find(" https://cdn1.epicgames.com;"), std::string::npos) << "Legendary/Heroic covers";
  // A space after ipc: would mean that a further source follows in the directive.
  EXPECT_EQ(policy.find("connect-src 'self' ipc: "), std::string::npos) << "connect-src allows nothing else";
}

TEST(DemoMarker, GoesRightAfterTheHeadOnlyOnTheDemo) {
  const std::string marker(kDemoMarker);
  // Only the first head tag gets the marker, and a document without one comes back unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"<html><head><title>t</title></head></html>", "<html><head>" + marker + "<title>t</title></head></html>"},
      {"<head></head><head>", "<head>" + marker + "</head><head>"},
      {"<html><body>no head</body></html>", "<html><body>no head</body></html>"},
      {"", ""},
  };
  for (const auto& [html, expected] : cases) {
    EXPECT_EQ(mark_demo_document(html, true), expected) << html;
    EXPECT_EQ(mark_demo_document(html, false), html) << html;
  }
}

TEST(DemoMarker, TheEntryDocumentCarriesItWhileTheDemoRuns) {
  const auto index = find_page_file("/index.html");
  ASSERT_TRUE(index);
  // Starts from an unset variable, whatever environment the test run inherited.
  zf::set_env_var(kDemoVariable, std::nullopt);
  EXPECT_FALSE(demo_mode_active());
  auto plain = page_file_body(*index, 64u << 20);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->find(kDemoMarker), std::string::npos);
  // The mode must follow the variable at each call; an answer cached from the check above would
  // fail here.
  zf::set_env_var(kDemoVariable, "1");
  EXPECT_TRUE(demo_mode_active());
  auto marked = page_file_body(*index, 64u << 20);
  ASSERT_TRUE(marked);
  EXPECT_NE(marked->find(kDemoMarker), std::string::npos);
  for (const auto& file : embedded_page_files()) {
    if (file.path == "/index.html") continue;
    auto other = page_file_body(PageFile{&file, content_type_for(file.path)}, 64u << 20);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->find(kDemoMarker), std::string::npos) << file.path;
  }
  // A variable that is set to 0 counts as off, just like an unset one.
  zf::set_env_var(kDemoVariable, "0");
  EXPECT_FALSE(demo_mode_active());
  zf::set_env_var(kDemoVariable, std::nullopt);
}

}  // namespace
}  // namespace zf
