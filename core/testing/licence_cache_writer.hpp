#pragma once
// Writes the client's "licensecache" files from the format: a protobuf
// licence list, the CRC-32 of it, every byte masked with the account's stream.
#include <cstdint>
#include <string>
#include <vector>

namespace zf::testing {

struct LicenceRecord {
  std::uint32_t package_id = 0;
  std::uint32_t flags = 0x200;  // the region bit almost every real licence carries
  std::uint32_t owner_id = 0;   // 0: left out of the message
  std::uint32_t time_created = 1700000000;
};

// The protobuf bytes of the licence list (eresult 1, then the licences).
std::string licence_list_message(const std::vector<LicenceRecord>& licences);

// The whole file for `account_id`: the message, its CRC, masked.
std::string write_licence_cache(const std::vector<LicenceRecord>& licences, std::uint32_t account_id);

// The same masking the client applies (and undoes) with `account_id`'s stream.
std::string mask_with_account(const std::string& bytes, std::uint32_t account_id);

}  // namespace zf::testing
