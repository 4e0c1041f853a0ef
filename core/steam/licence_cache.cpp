#include "core/steam/licence_cache.hpp"

#include <cstring>
#include <optional>
#include <system_error>

#include "core/util/crc32.hpp"
#include "core/util/file.hpp"
#include "core/util/uniform_random_stream.hpp"

namespace zf::steam {
namespace {

// Licence files of real accounts are tens of kilobytes; 64 MiB is thousands
// of times more than any account holds.
constexpr std::uint64_t kLicenceCacheCap = 64 * kMebibyte;

// A reader of protobuf's wire format over one message's bytes.
class WireReader {
 public:
  explicit WireReader(std::string_view bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool done() const { return at_ == end_; }

  std::optional<std::uint64_t> varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ == end_) return std::nullopt;
      const auto byte = static_cast<unsigned char>(*at_++);
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }

  std::optional<std::uint32_t> fixed32() {
    if (end_ - at_ < 4) return std::nullopt;
    std::uint32_t value;
    std::memcpy(&value, at_, 4);
    at_ += 4;
    return value;
  }

  std::optional<std::string_view> bytes() {
    const auto length = varint();
    if (!length || *length > static_cast<std::uint64_t>(end_ - at_)) return std::nullopt;
    const std::string_view value(at_, static_cast<std::size_t>(*length));
    at_ += *length;
    return value;
  }

  // Skips a value of wire type `type`; false for groups and unknown types.
  bool skip(std::uint64_t type) {
    switch (type) {
      case 0: return varint().has_value();
      case 1:
        if (end_ - at_ < 8) return false;
        at_ += 8;
        return true;
      case 2: return bytes().has_value();
      case 5: return fixed32().has_value();
      default: return false;
    }
  }

 private:
  const char* at_;
  const char* end_;
};

std::optional<Licence> parse_licence(std::string_view message) {
  WireReader reader(message);
  Licence licence;
  while (!reader.done()) {
    const auto tag = reader.varint();
    if (!tag) return std::nullopt;
    const std::uint64_t field = *tag >> 3;
    const std::uint64_t type = *tag & 7;
    const auto take_varint = [&](std::uint32_t& slot) {
      const auto value = reader.varint();
      if (!value) return false;
      slot = static_cast<std::uint32_t>(*value);
      return true;
    };
    bool ok = true;
    if (field == 1 && type == 0) {
      ok = take_varint(licence.package_id);
    } else if (field == 2 && type == 5) {
      const auto value = reader.fixed32();
      ok = value.has_value();
      if (ok) licence.time_created = *value;
    } else if (field == 7 && type == 0) {
      ok = take_varint(licence.flags);
    } else if (field == 9 && type == 0) {
      ok = take_varint(licence.license_type);
    } else if (field == 12 && type == 0) {
      ok = take_varint(licence.owner_id);
    } else {
      ok = reader.skip(type);
    }
    if (!ok) return std::nullopt;
  }
  return licence;
}

}  // namespace

std::string mask_licence_cache(std::string_view bytes, std::uint32_t account_id) {
  UniformRandomStream stream(static_cast<std::int32_t>(account_id));
  std::string masked(bytes);
  for (char& byte : masked) byte = static_cast<char>(static_cast<unsigned char>(byte) ^ stream.next_in(32, 126));
  return masked;
}

Expected<std::vector<Licence>, LicenceCacheError> parse_licence_cache(std::string_view bytes,
                                                                      std::uint32_t account_id) {
  if (bytes.size() < 4) return make_unexpected(LicenceCacheError::TooShort);
  const std::string plain = mask_licence_cache(bytes, account_id);
  const std::string_view message = std::string_view(plain).substr(0, plain.size() - 4);
  std::uint32_t stored;
  std::memcpy(&stored, plain.data() + message.size(), 4);
  if (crc32(message) != stored) return make_unexpected(LicenceCacheError::BadCrc);
  std::vector<Licence> licences;
  WireReader reader(message);
  while (!reader.done()) {
    const auto tag = reader.varint();
    if (!tag) return make_unexpected(LicenceCacheError::Malformed);
    if ((*tag >> 3) == 2 && (*tag & 7) == 2) {
      const auto body = reader.bytes();
      if (!body) return make_unexpected(LicenceCacheError::Malformed);
      auto licence = parse_licence(*body);
      if (!licence) return make_unexpected(LicenceCacheError::Malformed);
      licences.push_back(*licence);
    } else if (!reader.skip(*tag & 7)) {
      return make_unexpected(LicenceCacheError::Malformed);
    }
  }
  return licences;
}

bool licence_counts(const Licence& licence) {
  constexpr std::uint32_t kPending = 0x4, kExpired = 0x8, kCancelledByUser = 0x10, kCancelledByAdmin = 0x20,
                          kCancelledByFraudLock = 0x400, kNotActivated = 0x800, kPendingRefund = 0x2000,
                          kCancelledByPartner = 0x40000;
  constexpr std::uint32_t kNotCounted = kPending | kExpired | kCancelledByUser | kCancelledByAdmin |
                                        kCancelledByFraudLock | kNotActivated | kPendingRefund | kCancelledByPartner;
  return licence.package_id != 0 && (licence.flags & kNotCounted) == 0;
}

AccountLicences read_account_licences(const std::filesystem::path& steam_root, std::uint32_t account_id) {
  AccountLicences result;
  const auto path = steam_root / "userdata" / std::to_string(account_id) / "config" / "licensecache";
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return result;
  const auto bytes = read_file_limited(path, kLicenceCacheCap);
  result.state = LicenceState::Unreadable;
  if (!bytes) return result;
  auto licences = parse_licence_cache(*bytes, account_id);
  if (!licences) return result;
  result.state = LicenceState::Read;
  result.licences = std::move(*licences);
  return result;
}

}  // namespace zf::steam
