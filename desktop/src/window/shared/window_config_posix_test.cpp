#include "desktop/src/window/shared/window_config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/testing/temp_dir.hpp"

namespace zf {
namespace {

class WindowConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", "/home/tester", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("ZF_DEV_URL");
  }
  void TearDown() override { ::unsetenv("ZF_DEV_URL"); }
};

TEST_F(WindowConfigTest, DescribesTheMainWindow) {
  auto config = build_window_config({});
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->title, "Zenfold · 禅叠馆");
  EXPECT_EQ(config->width, 1280);
  EXPECT_EQ(config->height, 820);
  EXPECT_EQ(config->min_width, 800);
  EXPECT_EQ(config->min_height, 560);
  EXPECT_EQ(config->app_version, "0.1.0-unstable.3");
  EXPECT_EQ(config->page_origin, "zf://app");
  EXPECT_EQ(config->start_url, "zf://app/");
  EXPECT_TRUE(config->embedded_page);
  EXPECT_FALSE(config->automation);
  EXPECT_TRUE(config->content_security_policy.starts_with("default-src 'self'; "));
}

TEST_F(WindowConfigTest, OpensAtMostAtNinetyPercentOfTheWorkArea) {
  auto config = build_window_config({});
  ASSERT_TRUE(config) << config.error();
  struct Case {
    const char* name;
    std::optional<WindowSize> work_area;
    WindowSize opening;
  };
  const Case cases[] = {
      {"unknown work area", std::nullopt, {1280, 820}},
      {"large monitor", WindowSize{2560, 1400}, {1280, 820}},
      {"1366 x 768 at 125 %", WindowSize{1093, 582}, {983, 560}},
      {"1366 x 768 at 100 %", WindowSize{1366, 728}, {1229, 655}},
      {"tiny screen", WindowSize{640, 480}, {800, 560}},
      {"empty work area", WindowSize{0, 0}, {1280, 820}},
  };
  for (const auto& c : cases) EXPECT_EQ(opening_window_size(*config, c.work_area), c.opening) << c.name;
}

TEST_F(WindowConfigTest, NamesStorageFoldersAfterTheIdentifier) {
  auto config = build_window_config({});
  ASSERT_TRUE(config);
  EXPECT_EQ(config->data_dir, "/home/tester/.local/share/com.zenfold.desktop");
  EXPECT_EQ(config->cache_dir, "/home/tester/.cache/com.zenfold.desktop");

  ::setenv("XDG_DATA_HOME", "/data", 1);
  ::setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  config = build_window_config({});
  ASSERT_TRUE(config);
  EXPECT_EQ(config->data_dir, "/data/com.zenfold.desktop");
  EXPECT_EQ(config->cache_dir, "/home/tester/.cache/com.zenfold.desktop");
}

TEST_F(WindowConfigTest, FailsWithoutAnyDataFolder) {
  ::unsetenv("HOME");
  EXPECT_FALSE(build_window_config({}));
}

TEST_F(WindowConfigTest, LoadsTheDevelopmentServerWhenAsked) {
  ::setenv("ZF_DEV_URL", "http://localhost:5273/", 1);
  auto config = build_window_config({});
  ASSERT_TRUE(config);
  EXPECT_FALSE(config->embedded_page);
  EXPECT_EQ(config->page_origin, "http://localhost:5273");
  EXPECT_EQ(config->start_url, "http://localhost:5273/");

  WindowOptions options;
  options.dev_url = "http://127.0.0.1:5273/library";
  config = build_window_config(options);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->page_origin, "http://127.0.0.1:5273");
}

TEST_F(WindowConfigTest, RefusesDevelopmentAddressesOffThisMachine) {
  for (const char* url : {"https://example.org/", "http://localhost.example.org:5273/", "file:///tmp/index.html",
                          "localhost:5273", "http://user@localhost:5273/"}) {
    WindowOptions options;
    options.dev_url = url;
    EXPECT_FALSE(build_window_config(options)) << url;
  }
}

TEST_F(WindowConfigTest, BuildsOnTheStartUpThread) {
  auto config = build_window_config_on_startup_thread({});
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->width, 1280);
  ::unsetenv("HOME");
  EXPECT_FALSE(build_window_config_on_startup_thread({}));
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

TEST(GpuRenderNode, FoundOnlyAmongRenderNodes) {
  zf::testing::TempDir dri;
  EXPECT_FALSE(has_gpu_render_node(dri.path() / "missing"));
  EXPECT_FALSE(has_gpu_render_node(dri.path()));
  zf::testing::write_file(dri / "card0", "");
  EXPECT_FALSE(has_gpu_render_node(dri.path()));
  zf::testing::write_file(dri / "renderD128", "");
  EXPECT_TRUE(has_gpu_render_node(dri.path()));
}

}  // namespace
}  // namespace zf
