// Feeds arbitrary argument objects to the argument decoding of every command
// in the command table (decoding only; no body runs); any crash or sanitizer
// report is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/src/lib/command_table.hpp"
#include "desktop/src/lib/open_external.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zf::Json args = zf::Json::parse(text, nullptr, false);
  if (!args.is_discarded()) {
    for (const zf::CommandRow& row : zf::command_table()) (void)row.prepare(args);
  }
  (void)zf::check_external_url(text);
  return 0;
}
