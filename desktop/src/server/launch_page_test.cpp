#include "desktop/src/server/launch_page.hpp"

#include "core/util/path_text.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

TEST(LaunchPage, PostsTheCodeInAFormAndNeverPutsItInAnAddress) {
  const std::string page = launch_page_text("http://127.0.0.1:8787/#code=00ff");
  EXPECT_NE(page.find("<form method=\"post\" action=\"http://127.0.0.1:8787/v1/session/open\""), std::string::npos)
      << page;
  EXPECT_NE(page.find("<input type=\"hidden\" name=\"code\" value=\"00ff\">"), std::string::npos) << page;
  EXPECT_NE(page.find("document.forms[0].submit()"), std::string::npos) << page;
  EXPECT_EQ(page.find("code="), std::string::npos) << page;
  const std::string hostile = launch_page_text("http://127.0.0.1:8787/#code=x\"><script>");
  EXPECT_EQ(hostile.find("x\"><script>"), std::string::npos) << hostile;
}

TEST(LaunchPage, ForwardsToAnAddressWithoutACodeAndShowsALink) {
  const std::string page = launch_page_text("http://127.0.0.1:8787/");
  EXPECT_NE(page.find("location.replace(\"http://127.0.0.1:8787/\")"), std::string::npos) << page;
  EXPECT_NE(page.find("content=\"0; url=http://127.0.0.1:8787/\""), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"http://127.0.0.1:8787/\">"), std::string::npos) << page;
  const std::string hostile = launch_page_text("x\"</script><b>");
  EXPECT_EQ(hostile.find("</script><b>"), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("x\"<"), std::string::npos) << hostile;
}

TEST(LaunchPage, FileUrlsEncodeWhatIsNotPlain) {
  const std::pair<const char*, const char*> cases[] = {
      {"/run/user/1000/zenfold/open-ab.html", "file:///run/user/1000/zenfold/open-ab.html"},
      {"/home/a b/#x%/页.html", "file:///home/a%20b/%23x%25/%E9%A1%B5.html"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(file_url_of(zf::path_from_utf8(path)), url) << path;
}

TEST(LaunchPage, RecognisesConfinedBrowsers) {
  struct Case {
    const char* path;
    const char* text;
    bool confined;
  };
  const Case cases[] = {
      {"/usr/share/applications/chromium.desktop", "[Desktop Entry]\nExec=/usr/bin/chromium %U\n", false},
      {"/usr/share/applications/firefox-esr.desktop", "[Desktop Entry]\nExec=firefox-esr %u\n", false},
      {"/var/lib/snapd/desktop/applications/firefox_firefox.desktop", "[Desktop Entry]\nExec=firefox %u\n", true},
      {"/usr/share/applications/firefox.desktop",
       "[Desktop Entry]\nExec=env BAMF_DESKTOP_FILE_HINT=/x.desktop /snap/bin/firefox %u\n", true},
      {"/var/lib/flatpak/exports/share/applications/org.mozilla.firefox.desktop", "[Desktop Entry]\n", true},
      {"/home/u/.local/share/applications/b.desktop",
       "[Desktop Entry]\nExec=/usr/bin/flatpak run --branch=stable org.chromium.Chromium @@u %U @@\n", true},
  };
  for (const auto& row : cases) EXPECT_EQ(desktop_entry_is_confined(row.path, row.text), row.confined) << row.path;
}

}  // namespace
}  // namespace zf
