#include "desktop/src/window/shared/window_script.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

TEST(WindowScript, MarksOnlyThePagesOwnTopDocument) {
  const std::string script = window_script("https://app.zenfold.example", true);
  EXPECT_NE(script.find("var ORIGIN = \"https://app.zenfold.example\";"), std::string::npos) << script;
  EXPECT_NE(script.find("window.top !== window"), std::string::npos);
  EXPECT_NE(script.find("if (!true) return;"), std::string::npos);
  EXPECT_NE(window_script("zf://app", false).find("if (!false) return;"), std::string::npos);
}

TEST(WindowScript, TheNoticeCarriesItsTextAsAStringLiteral) {
  const std::string script = window_notice_script("页面出错，已重新载入。\"</script>");
  EXPECT_NE(script.find(R"(notice.textContent = "页面出错，已重新载入。\"</script>";)"), std::string::npos) << script;
  EXPECT_NE(script.find("role\", \"status\""), std::string::npos);
}

}  // namespace
}  // namespace zf
