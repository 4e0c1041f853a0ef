// The zenfold executable: the window by default, or one of the command-line
// fronts of the same dispatcher.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/src/lib/cli.hpp"
#include "desktop/src/lib/config.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    const std::string& first = args.front();
    if (first == "--version" || first == "-V") {
      std::printf("%s %s\n", zf::config::kProductName.data(), zf::config::kAppVersion.data());
      return 0;
    }
    if (first == "--help" || first == "-h") {
      std::fputs(zf::usage_text().c_str(), stdout);
      return 0;
    }
    if (first == "invoke") return zf::run_invoke(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  std::fputs(zf::usage_text().c_str(), stderr);
  return 64;
}
