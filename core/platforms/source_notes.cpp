#include "core/platforms/source_notes.hpp"

#include <fmt/format.h>

namespace zf::platforms {

namespace {

std::string failure_text(std::string_view source, const net::HttpFailure& failure) {
  switch (failure.kind) {
    case net::HttpFailureKind::TimedOut:
      return fmt::format("{}：在时限内没有应答，这次没有取到。网络慢或被拦截时会这样，稍后点「重新拉取」再试。", source);
    case net::HttpFailureKind::Unreachable:
      return fmt::format("连不上 {}。请检查网络连接或代理设置，稍后点「重新拉取」再试。", source);
    case net::HttpFailureKind::Refused:
      return fmt::format("{}：地址不在允许访问的列表里，没有去取。", source);
    case net::HttpFailureKind::Status:
      return fmt::format("{}：暂时不可用（服务器回答 {}），稍后点「重新拉取」再试。", source, failure.status);
    case net::HttpFailureKind::Other:
      break;
  }
  return fmt::format("{}：这次没有取到，稍后点「重新拉取」再试。", source);
}

}  // namespace

SourceBatch network_failure_batch(std::string_view source, const net::HttpFailure& failure) {
  SourceBatch batch;
  batch.note = failure_text(source, failure);
  batch.note_kind = NoteKind::Warning;
  batch.note_detail = failure.text;
  return batch;
}

}  // namespace zf::platforms
