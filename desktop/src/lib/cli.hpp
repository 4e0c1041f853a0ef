#pragma once
#include <string>
#include <vector>

namespace zf {

// `zenfold invoke NAME [ARGS]`: runs one command through dispatch_command and
// prints the answer on standard output. Exit status: 0 for a result, 1 for a
// CommandError envelope, 2 for a plain rejection or an unknown name, 64 when
// ARGS is not a JSON object. Diagnostic lines and events go to standard error.
int run_invoke(const std::vector<std::string>& arguments);

// The text of `zenfold --help`.
std::string usage_text();

}  // namespace zf
