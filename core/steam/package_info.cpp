#include "core/steam/package_info.hpp"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/util/file.hpp"

namespace zf::steam {
namespace {

// The package cache of a large account is tens of megabytes.
constexpr std::uint64_t kPackageInfoFileCap = 1024 * kMebibyte;
constexpr std::uint32_t kEndOfPackages = 0xFFFFFFFFu;

std::optional<std::uint32_t> load_u32(std::string_view bytes, std::size_t at) {
  if (bytes.size() < 4 || at > bytes.size() - 4) return std::nullopt;
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Walks one package's binary KeyValues object from `at` (its type byte) to
// just after its end entry, keeping the app ids and the unowned mark. None
// when the object leaves the bytes or holds a type it cannot skip.
class PackageWalker {
 public:
  PackageWalker(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}

  std::optional<std::size_t> walk(PackageApps& package) {
    std::size_t depth = 0;
    // Which of the two wanted sections the walk is directly inside.
    enum class Inside { Other, AppIds, Extended } inside = Inside::Other;
    do {
      if (at_ >= bytes_.size()) return std::nullopt;
      const auto type = static_cast<unsigned char>(bytes_[at_++]);
      if (type == 8) {
        --depth;
        inside = Inside::Other;
        continue;
      }
      const auto key = text();
      if (!key) return std::nullopt;
      switch (type) {
        case 0:
          ++depth;
          inside = depth == 2 && *key == "appids"     ? Inside::AppIds
                   : depth == 2 && *key == "extended" ? Inside::Extended
                                                      : Inside::Other;
          break;
        case 1: {
          const auto value = text();
          if (!value) return std::nullopt;
          std::uint32_t number = 0;
          const bool numeric =
              std::from_chars(value->data(), value->data() + value->size(), number).ec == std::errc{};
          if (inside == Inside::AppIds && numeric) package.appids.push_back(number);
          if (inside == Inside::Extended && *key == "alwayscountsasunowned") package.counts_as_unowned = *value == "1";
          break;
        }
        case 2: {
          const auto value = load_u32(bytes_, at_);
          if (!value) return std::nullopt;
          at_ += 4;
          if (inside == Inside::AppIds) package.appids.push_back(*value);
          if (inside == Inside::Extended && *key == "alwayscountsasunowned") package.counts_as_unowned = *value != 0;
          break;
        }
        case 3:
        case 4:
        case 6:
          if (bytes_.size() - at_ < 4) return std::nullopt;
          at_ += 4;
          break;
        case 7:
        case 10:
          if (bytes_.size() - at_ < 8) return std::nullopt;
          at_ += 8;
          break;
        default:
          return std::nullopt;
      }
    } while (depth > 0);
    return at_;
  }

 private:
  std::optional<std::string_view> text() {
    const void* nul = std::memchr(bytes_.data() + at_, 0, bytes_.size() - at_);
    if (!nul) return std::nullopt;
    const auto stop = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes_.data());
    const std::string_view value = bytes_.substr(at_, stop - at_);
    at_ = stop + 1;
    return value;
  }

  std::string_view bytes_;
  std::size_t at_;
};

}  // namespace

PackageMap parse_package_info(std::string_view bytes) {
  PackageMap packages;
  const auto magic = load_u32(bytes, 0);
  if (!magic || (*magic != kPackageInfoMagic39 && *magic != kPackageInfoMagic40)) return packages;
  // The package id, a SHA-1 and the change number; version 40 adds a token.
  const std::size_t head = *magic == kPackageInfoMagic40 ? 36 : 28;
  std::size_t at = 8;
  for (;;) {
    const auto package_id = load_u32(bytes, at);
    if (!package_id || *package_id == kEndOfPackages) break;
    if (bytes.size() - at < head + 1 || bytes[at + head] != 0) break;
    PackageApps package;
    const auto end = PackageWalker(bytes, at + head).walk(package);
    if (!end) break;
    at = *end;
    // The object is followed by one more end byte that closes the record.
    if (at < bytes.size() && bytes[at] == 8) ++at;
    packages.insert_or_assign(*package_id, std::move(package));
  }
  return packages;
}

PackageMap load_package_info(const std::filesystem::path& steam_root) {
  const auto bytes = read_file_limited(steam_root / "appcache" / "packageinfo.vdf", kPackageInfoFileCap);
  if (!bytes) return {};
  return parse_package_info(*bytes);
}

}  // namespace zf::steam
