// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <memory>
#include <optional>
#include <vector>

#include "desktop/src/server/socket_owner.hpp"

namespace zf {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The process that owns the TCP connection from `peer` to `local`.
std::optional<DWORD> owning_process(const TcpEndpoint& local, const TcpEndpoint& peer) {
  std::vector<unsigned char> buffer(64 * 1024);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD status =
        ::GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    if (status == ERROR_INSUFFICIENT_BUFFER) {
      buffer.resize(size + 16 * 1024);
      continue;
    }
    if (status != NO_ERROR) return std::nullopt;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = table->table[i];
      // Ports sit in the low 16 bits in network byte order.
      const auto row_local_port = ntohs(static_cast<u_short>(row.dwLocalPort));
      const auto row_remote_port = ntohs(static_cast<u_short>(row.dwRemotePort));
      if (row.dwLocalAddr == peer.address && row_local_port == peer.port && row.dwRemoteAddr == local.address &&
          row_remote_port == local.port) {
        return row.dwOwningPid;
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// The user SID of a process's token, as bytes.
std::optional<std::vector<unsigned char>> user_of(HANDLE process) {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &raw_token)) return std::nullopt;
  const Handle token(raw_token);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> info(size);
  if (!::GetTokenInformation(token.get(), TokenUser, info.data(), size, &size)) return std::nullopt;
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return std::vector<unsigned char>(bytes, bytes + ::GetLengthSid(sid));
}

}  // namespace

bool peer_is_this_user(const TcpEndpoint& local, const TcpEndpoint& peer) {
  const auto pid = owning_process(local, peer);
  if (!pid) return false;
  if (*pid == ::GetCurrentProcessId()) return true;
  const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *pid));
  // A process this user may not even inspect belongs to someone else.
  if (!process) return false;
  const auto theirs = user_of(process.get());
  const auto ours = user_of(::GetCurrentProcess());
  return theirs && ours && *theirs == *ours;
}

}  // namespace zf
