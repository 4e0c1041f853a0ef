#include <windows.h>
#include <sddl.h>

#include <fmt/format.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/wide_text.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// "D:P(A;;FA;;;<the user's SID>)": only the current user, nothing inherited
// from the folder.
Expected<std::unique_ptr<void, LocalFreer>, std::string> owner_only_descriptor() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
    return make_unexpected(windows_error_text(::GetLastError()));
  }
  UniqueHandle token(raw_token);
  DWORD size = 0;
  ::GetTokenInformation(raw_token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !::GetTokenInformation(raw_token, TokenUser, buffer.data(), size, &size)) {
    return make_unexpected(windows_error_text(::GetLastError()));
  }
  wchar_t* sid_text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid_text)) {
    return make_unexpected(windows_error_text(::GetLastError()));
  }
  const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid_text) + L")";
  ::LocalFree(sid_text);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return make_unexpected(windows_error_text(::GetLastError()));
  }
  return std::unique_ptr<void, LocalFreer>(descriptor);
}

// Opens `path` with an access list naming only the user (applied when the
// file is created), its folder made first. The error text names the path
// and the failed step: "cannot create FOLDER" or "cannot VERB PATH".
Expected<HANDLE, std::string> open_owner_only(const std::filesystem::path& path, DWORD access, DWORD share,
                                              DWORD disposition, std::string_view verb) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return make_unexpected(fmt::format("cannot create {}: {}", narrow(path.parent_path().wstring()), error.message()));
  auto descriptor = owner_only_descriptor();
  if (!descriptor) return make_unexpected(descriptor.error());
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor->get();
  HANDLE raw = ::CreateFileW(path.c_str(), access, share, &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) {
    return make_unexpected(fmt::format("cannot {} {}: {}", verb, narrow(path.wstring()), windows_error_text(::GetLastError())));
  }
  return raw;
}

}  // namespace

Expected<std::filesystem::path, std::string> private_state_dir() {
  if (auto local = env_var_nonblank("LOCALAPPDATA")) return std::filesystem::path(widen(*local)) / L"Zenfold";
  return make_unexpected(std::string("LOCALAPPDATA is not set"));
}

Expected<std::filesystem::path, std::string> lasting_state_dir() { return private_state_dir(); }

Expected<std::filesystem::path, std::string> program_data_dir() {
  if (auto local = env_var_nonblank("LOCALAPPDATA")) return std::filesystem::path(widen(*local)) / L"com.zenfold.desktop";
  return make_unexpected(std::string("LOCALAPPDATA is not set"));
}

Expected<void, std::string> write_private_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::path temporary = path;
  temporary += fmt::format(".{}.tmp", ::GetCurrentProcessId());
  auto opened = open_owner_only(temporary, GENERIC_WRITE, 0, CREATE_ALWAYS, "create");
  if (!opened) return make_unexpected(opened.error());
  HANDLE raw = *opened;
  DWORD written = 0;
  const bool complete = ::WriteFile(raw, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                        written == text.size();
  const DWORD write_error = ::GetLastError();
  ::CloseHandle(raw);
  if (!complete) {
    ::DeleteFileW(temporary.c_str());
    return make_unexpected(fmt::format("cannot write {}: {}", narrow(temporary.wstring()), windows_error_text(write_error)));
  }
  // The renamed file keeps the access list it was created with.
  if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD move_error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    return make_unexpected(fmt::format("cannot replace {}: {}", narrow(path.wstring()), windows_error_text(move_error)));
  }
  return {};
}

std::optional<std::string> read_private_file(const std::filesystem::path& path, std::size_t limit) {
  // The folder under the user's own profile is not writable by other users,
  // and the file's access list admits only the user, so reading it is enough.
  auto text = read_file_limited(path, limit);
  if (!text) return std::nullopt;
  return std::move(*text);
}

PrivateLock::~PrivateLock() {
  if (handle_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Expected<PrivateLock, std::string> lock_private_file(const std::filesystem::path& path, std::chrono::milliseconds wait) {
  auto opened = open_owner_only(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS, "open");
  if (!opened) return make_unexpected(opened.error());
  HANDLE raw = *opened;
  PrivateLock lock(reinterpret_cast<std::intptr_t>(raw));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED at{};
    if (::LockFileEx(raw, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return lock;
    const DWORD failure = ::GetLastError();
    if (failure != ERROR_LOCK_VIOLATION && failure != ERROR_IO_PENDING) {
      return make_unexpected(fmt::format("cannot lock {}: {}", narrow(path.wstring()), windows_error_text(failure)));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return make_unexpected(fmt::format("{} stays locked by another process", narrow(path.wstring())));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace zf
