#include "core/platforms/source_notes.hpp"

#include <fmt/format.h>

namespace zf::platforms {

std::string network_failure_note(std::string_view source, const net::HttpFailure& failure) {
  switch (failure.kind) {
    case net::HttpFailureKind::TimedOut:
      return fmt::format("{} 在时限内没有应答，这次没有取到。网络慢或被拦截时会这样，稍后点「重新拉取」再试。详情：{}",
                         source, failure.text);
    case net::HttpFailureKind::Unreachable:
      return fmt::format("连不上 {}。请检查网络连接或代理设置，稍后点「重新拉取」再试。详情：{}", source, failure.text);
    case net::HttpFailureKind::Refused:
      return fmt::format("{} 的地址不在允许访问的列表里，没有去取。详情：{}", source, failure.text);
    case net::HttpFailureKind::Status:
      return fmt::format("{} 暂时不可用（HTTP {}），稍后点「重新拉取」再试。详情：{}", source, failure.status,
                         failure.text);
    case net::HttpFailureKind::Other:
      break;
  }
  return fmt::format("{} 这次没有取到，稍后点「重新拉取」再试。详情：{}", source, failure.text);
}

}  // namespace zf::platforms
