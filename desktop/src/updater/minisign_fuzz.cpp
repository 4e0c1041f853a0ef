// The minisign key and signature readers on arbitrary bytes, both as file
// text and as the base64 of a file: a value or an error, never a crash or a
// read outside the input. Whatever parses is also run through verification.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/src/updater/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto key = zf::updater::parse_minisign_public_key(text);
  auto signature = zf::updater::parse_minisign_signature(text);
  (void)zf::updater::decode_minisign_public_key(text);
  auto decoded = zf::updater::decode_minisign_signature(text);
  if (signature) {
    zf::updater::MinisignPublicKey any_key;
    if (key) any_key = *key;
    (void)zf::updater::verify_minisign(any_key, *signature, {data, size});
  }
  if (decoded) (void)zf::updater::verify_minisign(zf::updater::MinisignPublicKey{}, *decoded, {data, size});
  return 0;
}
