#pragma once
// Minisign public keys and signatures, and their verification with Ed25519.
//
// A public-key file is two lines: "untrusted comment: …" and the base64 of
// "Ed" + 8-byte key id + 32-byte Ed25519 key. A signature file is four lines:
// "untrusted comment: …", the base64 of an algorithm tag ("Ed": the file
// itself is signed; "ED": its BLAKE2b-512 hash is signed) + key id + 64-byte
// signature, "trusted comment: …", and the base64 of a 64-byte signature over
// the first signature followed by the trusted comment's text.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf::updater {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignatureAlgorithm { Legacy, Prehashed };

struct MinisignSignature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard base64 (with padding, no white space) to bytes.
Expected<std::string, std::string> decode_base64(std::string_view text);

// Parse the text of a public-key file or of a signature file. Lines end with
// "\n" (a "\r" before it is dropped); the final line feed may be missing.
Expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view file_text);
Expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text);

// Both files are handed around as the base64 of the whole file; these decode
// that layer first. Surrounding white space is ignored.
Expected<MinisignPublicKey, std::string> decode_minisign_public_key(std::string_view base64_text);
Expected<MinisignSignature, std::string> decode_minisign_signature(std::string_view base64_text);

// Checks that `signature` was made by `key` over `data`: the key ids match,
// the signature is valid for the data (or its BLAKE2b-512 hash), and the
// global signature covers the trusted comment. The error says which failed.
Expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                            std::span<const std::uint8_t> data);

// The key id as minisign prints it: the little-endian number in upper-case
// hex, without leading zeros.
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

}  // namespace zf::updater
