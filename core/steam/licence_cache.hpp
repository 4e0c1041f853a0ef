#pragma once
// The client's saved copy of an account's licences,
// "userdata/<account>/config/licensecache": a protobuf licence list followed
// by the CRC-32 of its bytes (little-endian), every byte of the whole masked
// with a random stream seeded with the 32-bit account id. Only the right
// account id gives bytes whose CRC holds, which is what tells a good read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.hpp"

namespace zf::steam {

struct Licence {
  std::uint32_t package_id = 0;
  std::uint32_t time_created = 0;
  std::uint32_t flags = 0;
  std::uint32_t license_type = 0;
  std::uint32_t owner_id = 0;  // the 32-bit account id of the licence's owner
  bool operator==(const Licence&) const = default;
};

enum class LicenceCacheError {
  TooShort,   // fewer than the four bytes of the CRC
  BadCrc,     // not this account's file, or damaged
  Malformed,  // the CRC holds but the protobuf does not parse
};

// Masks or unmasks `bytes` with the account's stream (the same operation both
// ways): each byte is XORed with the next draw in [32, 126].
std::string mask_licence_cache(std::string_view bytes, std::uint32_t account_id);

// The licences of a whole licensecache file of `account_id`. Pure; reads
// nothing outside `bytes`.
Expected<std::vector<Licence>, LicenceCacheError> parse_licence_cache(std::string_view bytes,
                                                                      std::uint32_t account_id);

// Whether a licence makes its packages owned: none of the flags pending,
// expired, cancelled (by the user, an administrator, a fraud lock or a
// partner), not activated or pending refund, and a package other than 0 (the
// free base package). The region-restriction bit 0x200, set on almost every
// licence, says nothing.
bool licence_counts(const Licence& licence);

// What reading an account's file came to.
enum class LicenceState { Read, Missing, Unreadable };

struct AccountLicences {
  LicenceState state = LicenceState::Missing;
  std::vector<Licence> licences;  // empty unless read
};

// Reads "userdata/<account_id>/config/licensecache" under `steam_root`.
AccountLicences read_account_licences(const std::filesystem::path& steam_root, std::uint32_t account_id);

}  // namespace zf::steam
