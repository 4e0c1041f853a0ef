#include "core/testing/licence_cache_writer.hpp"

#include <cstring>

#include "core/util/crc32.hpp"
#include "core/util/uniform_random_stream.hpp"

namespace zf::testing {
namespace {

void varint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

void varint_field(std::string& out, std::uint32_t field, std::uint64_t value) {
  varint(out, field << 3);
  varint(out, value);
}

void fixed32_field(std::string& out, std::uint32_t field, std::uint32_t value) {
  varint(out, (field << 3) | 5);
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

}  // namespace

std::string licence_list_message(const std::vector<LicenceRecord>& licences) {
  std::string message;
  varint_field(message, 1, 1);  // eresult OK
  for (const auto& licence : licences) {
    std::string body;
    varint_field(body, 1, licence.package_id);
    fixed32_field(body, 2, licence.time_created);
    fixed32_field(body, 3, 0);
    varint_field(body, 6, 0);  // payment method
    varint_field(body, 7, licence.flags);
    body += "\x42\x02" "CN";  // field 8, purchase country code
    varint_field(body, 9, 1);
    if (licence.owner_id != 0) varint_field(body, 12, licence.owner_id);
    varint_field(body, 17, 0x1234567890ull);  // an access token
    varint(message, (2 << 3) | 2);
    varint(message, body.size());
    message += body;
  }
  return message;
}

std::string mask_with_account(const std::string& bytes, std::uint32_t account_id) {
  UniformRandomStream stream(static_cast<std::int32_t>(account_id));
  std::string masked = bytes;
  for (char& byte : masked) byte = static_cast<char>(static_cast<unsigned char>(byte) ^ stream.next_in(32, 126));
  return masked;
}

std::string write_licence_cache(const std::vector<LicenceRecord>& licences, std::uint32_t account_id) {
  std::string plain = licence_list_message(licences);
  const std::uint32_t crc = zf::crc32(plain);
  char bytes[4];
  std::memcpy(bytes, &crc, 4);
  plain.append(bytes, 4);
  return mask_with_account(plain, account_id);
}

}  // namespace zf::testing
