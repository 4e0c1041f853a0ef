// Two processes changing the settings file at once.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/testing/temp_dir.hpp"
#include "desktop/src/lib/settings_file.hpp"

namespace zf {
namespace {

// Each process appends its own entries to its own key, one change at a time;
// with a lost update some entries of one key would be missing.
TEST(SettingsFileProcesses, ChangesOfDifferentKeysAtOnceAreAllKept) {
  zf::testing::TempDir dir;
  const SettingsFile file(dir / "zenfold");
  constexpr int kChanges = 40;
  auto writer = [&](const char* key) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    Json list = Json::array();
    for (int i = 0; i < kChanges; ++i) {
      // Read-modify-write of its own key from the page's point of view: the
      // list as last read, one entry longer.
      list = file.read().values[key];
      list.push_back(fmt::format("steam:{}", i));
      Json changes = Json::object();
      changes[key] = list;
      if (!file.update(changes)) ::_exit(1);
    }
    ::_exit(0);
  };
  const pid_t first = writer("favourites");
  const pid_t second = writer("hidden");
  for (pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto values = file.read().values;
  EXPECT_EQ(values["favourites"].size(), static_cast<std::size_t>(kChanges));
  EXPECT_EQ(values["hidden"].size(), static_cast<std::size_t>(kChanges));
}

}  // namespace
}  // namespace zf
