#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/process_start.hpp"

namespace zf {
namespace {

// A standard handle the program can write to: one inherited from a parent
// that redirected it (a file or a pipe), or a console's.
bool has_usable_handle(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void prepare_standard_streams() {
  // A windowed program gets no console of its own. Started from one, with
  // nothing redirected, it borrows its parent's, so that `zenfold invoke`
  // typed at a prompt prints there.
  const bool has_output = has_usable_handle(STD_OUTPUT_HANDLE);
  const bool has_error = has_usable_handle(STD_ERROR_HANDLE);
  if ((!has_output || !has_error) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!has_output) std::freopen("CONOUT$", "w", stdout);
    if (!has_error) std::freopen("CONOUT$", "w", stderr);
  }
  ::SetConsoleOutputCP(CP_UTF8);
  // The bytes are written as they are: JSON answers and log lines end in
  // "\n" as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> command_line_arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

}  // namespace zf
