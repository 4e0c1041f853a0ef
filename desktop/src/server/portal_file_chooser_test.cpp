#include "desktop/src/server/portal_file_chooser.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

TEST(PortalFileChooser, TurnsFileUrisIntoPaths) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/u/epic-library.json", "/home/u/epic-library.json"},
      {"file:///home/u/My%20Games/%E5%AF%BC%E5%87%BA.json", "/home/u/My Games/导出.json"},
      {"FILE:///tmp/a.json", "/tmp/a.json"},
      {"file://localhost/srv/a.json", "/srv/a.json"},
      {"file:///a%2fb", "/a/b"},
      {"file://otherhost/srv/a.json", std::nullopt},
      {"sftp://host/home/u/a.json", std::nullopt},
      {"file:relative.json", std::nullopt},
      {"file://", std::nullopt},
      {"file:///bad%2", std::nullopt},
      {"file:///bad%zz", std::nullopt},
      {"file:///nul%00.json", std::nullopt},
      {"file:///a.json?x=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : cases) EXPECT_EQ(path_of_file_uri(row.uri), row.path) << row.uri;
}

TEST(PortalFileChooser, NamesTheRequestAfterTheCallerAndItsToken) {
  EXPECT_EQ(portal_request_path(":1.42", "zenfold1"), "/org/freedesktop/portal/desktop/request/1_42/zenfold1");
  EXPECT_EQ(portal_request_path(":12.3.4", "t"), "/org/freedesktop/portal/desktop/request/12_3_4/t");
}

}  // namespace
}  // namespace zf
