#pragma once
// The one result type of the code base: a value or an error, never both.
// tl::expected has the member names of C++23's std::expected, so moving to the
// standard type later is a rename.
#include <tl/expected.hpp>

namespace zf {

template <class T, class E>
using Expected = tl::expected<T, E>;

template <class E>
auto make_unexpected(E&& error) {
  return tl::make_unexpected(std::forward<E>(error));
}

}  // namespace zf
