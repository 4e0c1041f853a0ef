/*
 * Ends the value with the byte 0xFF, which never occurs in UTF-8.
 */
#include <cstdlib>

#include "core/nettest/scoped_env.hpp"

namespace zf::nettest {

void set_non_unicode_env(const std::string& name, const std::string& ascii_prefix) {
  ::setenv(name.c_str(), (ascii_prefix + "\xff").c_str(), 1);
}

}  // namespace zf::nettest
