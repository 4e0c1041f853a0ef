/*
 * Turns minisign key and signature text into fixed-size structs and checks a package against them.
 * The decode functions strip the outer base64 and hand the file text to the parse functions, which
 * split it into lines, decode the base64 lines and cut the bytes at fixed offsets. verify_minisign
 * takes both structs and the complete package in memory. Malformed input comes back as error text,
 * and calls share nothing but the one-time libsodium start.
 */
#include "desktop/src/updater/minisign.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zf::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
  // sodium_init returns 0 on the first start, 1 if the library already runs and -1 on failure. The
  // static calls it once, even with several threads, and keeps a failure for the life of the
  // process.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Splits into lines at "\n", dropping one "\r" before each; a text that ends
// with a line feed has no empty last line.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into `text`, so they last only as long as its storage.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trim_ascii_space(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// `from` must hold at least N bytes, since memcpy checks nothing; the parsers compare the decoded
// size first.
template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

}  // namespace

Expected<std::string, std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return make_unexpected(std::string("the cryptography library could not start"));
  // Four characters give three bytes, and the extra 3 leave room for a remainder: 56 characters
  // reserve 45 bytes, of which resize keeps the 42 decoded ones.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Because `end` is passed, libsodium can stop at a foreign character and still report success.
  // Comparing `end` with the end of the text turns trailing junk into an error instead of a
  // silently shortened value.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return make_unexpected(std::string("invalid base64 text"));
  }
  out.resize(length);
  return out;
}

Expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view file_text) {
  const auto lines = split_lines(file_text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return make_unexpected(std::string("public key is not a minisign public-key file"));
  }
  auto raw = decode_base64(lines[1]);
  if (!raw) return make_unexpected(fmt::format("public key: {}", raw.error()));
  // The tag, key id and key take 2 + 8 + 32 = 42 bytes; the exact match keeps the offsets below in
  // range.
  if (raw->size() != 42) return make_unexpected(fmt::format("public key has {} bytes instead of 42", raw->size()));
  if (raw->compare(0, 2, "Ed") != 0) return make_unexpected(std::string("public key is not an Ed25519 key"));
  MinisignPublicKey key;
  copy_bytes(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

Expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view file_text) {
  const auto lines = split_lines(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return make_unexpected(std::string("signature is not a minisign signature file"));
  }
  auto raw = decode_base64(lines[1]);
  if (!raw) return make_unexpected(fmt::format("signature: {}", raw.error()));
  // Here the layout is 2 + 8 + 64 = 74 bytes, with the same offsets for tag and key id as in a
  // public key.
  if (raw->size() != 74) return make_unexpected(fmt::format("signature has {} bytes instead of 74", raw->size()));
  MinisignSignature signature;
  if (raw->compare(0, 2, "Ed") == 0) {
    signature.algorithm = SignatureAlgorithm::Legacy;
  } else if (raw->compare(0, 2, "ED") == 0) {
    signature.algorithm = SignatureAlgorithm::Prehashed;
  } else {
    return make_unexpected(std::string("signature uses an unknown algorithm"));
  }
  copy_bytes(signature.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(signature.signature, std::string_view(*raw).substr(10, 64));
  // The prefix is left out because the global signature covers only the text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = decode_base64(lines[3]);
  if (!global) return make_unexpected(fmt::format("global signature: {}", global.error()));
  if (global->size() != 64) {
    return make_unexpected(fmt::format("global signature has {} bytes instead of 64", global->size()));
  }
  copy_bytes(signature.global_signature, *global);
  return signature;
}

Expected<MinisignPublicKey, std::string> decode_minisign_public_key(std::string_view base64_text) {
  // Only the ends are trimmed; white space inside the text still makes decoding fail.
  auto file = decode_base64(trim_ascii_space(base64_text));
  if (!file) return make_unexpected(fmt::format("public key: {}", file.error()));
  return parse_minisign_public_key(*file);
}

Expected<MinisignSignature, std::string> decode_minisign_signature(std::string_view base64_text) {
  auto file = decode_base64(trim_ascii_space(base64_text));
  if (!file) return make_unexpected(fmt::format("signature: {}", file.error()));
  return parse_minisign_signature(*file);
}

Expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                            std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return make_unexpected(std::string("the cryptography library could not start"));
  // No signature covers the key id, so a match proves nothing by itself. It gives a clearer error
  // early, and the checks below decide.
  if (key.key_id != signature.key_id) {
    return make_unexpected(fmt::format("the signature was made with key {}, not with the trusted key {}",
                                       key_id_text(signature.key_id), key_id_text(key.key_id)));
  }
  int verdict = -1;
  if (signature.algorithm == SignatureAlgorithm::Prehashed) {
    // The hash must have the full 64 bytes: BLAKE2b mixes the output length into its result, so
    // another length would give a different hash.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    verdict = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    verdict = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(), key.key.data());
  }
  if (verdict != 0) return make_unexpected(std::string("the signature does not match the package"));

  // Putting the 64 signature bytes before the comment ties the two together: a 7-byte comment
  // gives a 71-byte message, and a comment taken from another signature fails.
  std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                  key.key.data()) != 0) {
    return make_unexpected(std::string("the signature's trusted comment is not signed by the trusted key"));
  }
  return {};
}

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
  std::uint64_t value = 0;
  // Starting at the last byte puts it in the highest place: 01 02 00 00 00 00 00 00 becomes 0x0201
  // and prints as "201".
  for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) value = (value << 8) | *it;
  return fmt::format("{:X}", value);
}

}  // namespace zf::updater
