/*
 * Passes the open handle from one ReadOnlyFile to another, leaving kClosed behind so that a file
 * has one owner.
 */
#include "core/util/read_only_file.hpp"

#include <utility>

namespace zf {

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), kind_(other.kind_), size_(other.size_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    // The file held so far would otherwise stay open.
    close();
    handle_ = std::exchange(other.handle_, kClosed);
    kind_ = other.kind_;
    size_ = other.size_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() { close(); }

}  // namespace zf
