/*
 * Checks minisign parsing and verification against signatures made during the run, malformed texts
 * and stored files. The fixture creates two signers once for its suite, and its helpers turn their
 * output into structs through the decode functions under test. The refusal tests then change one
 * thing, such as a package byte, the key id or the comment, and several compare the error text to
 * show which check failed. The signers are only read after setup, so the tests do not depend on
 * their order.
 */
#include "desktop/src/updater/minisign.hpp"

#include <gtest/gtest.h>

#include "desktop/src/updater/test_support.hpp"

namespace zf::updater {
namespace {

using testing::MinisignSigner;
using testing::SignatureFormat;

// The span points into `text` and owns nothing. A temporary made from a literal lives until the
// end of the full expression, long enough for a verify call in the same statement.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both signers are shared by the whole suite: `signer_` holds the trusted key and `other_` a
    // foreign one.
    signer_ = new MinisignSigner();
    other_ = new MinisignSigner();
  }
  static void TearDownTestSuite() {
    delete signer_;
    delete other_;
  }

  MinisignPublicKey key() const {
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded with
    // EXPECT and the test goes on with an all-zero key.
    auto key = decode_minisign_public_key(signer_->public_key_base64());
    EXPECT_TRUE(key) << key.error();
    return key.value_or(MinisignPublicKey{});
  }
  // The default argument is evaluated at each call, so it reads `signer_` after the suite's setup
  // has filled it.
  MinisignSignature signature_over(const std::string& data, SignatureFormat format,
                                   const MinisignSigner& by = *signer_) const {
    auto signature = decode_minisign_signature(by.signature_base64(data, format));
    EXPECT_TRUE(signature) << signature.error();
    return signature.value_or(MinisignSignature{});
  }

  static MinisignSigner* signer_;
  static MinisignSigner* other_;
};
MinisignSigner* MinisignTest::signer_ = nullptr;
MinisignSigner* MinisignTest::other_ = nullptr;

TEST_F(MinisignTest, KeyIdIsTheOneMinisignPrints) {
  const std::string file = signer_->public_key_file();
  const std::string comment = file.substr(0, file.find('\n'));
  // The space in front makes the whole last word match; without it, an id that had lost its
  // leading digits would pass too.
  EXPECT_TRUE(comment.ends_with(" " + key_id_text(key().key_id))) << comment;
}

TEST_F(MinisignTest, AcceptsPrehashedAndLegacySignatures) {
  const std::string package = "new program\n";
  for (auto format : {SignatureFormat::Prehashed, SignatureFormat::Legacy}) {
    const MinisignSignature signature = signature_over(package, format);
    EXPECT_EQ(signature.algorithm,
              format == SignatureFormat::Legacy ? SignatureAlgorithm::Legacy : SignatureAlgorithm::Prehashed);
    EXPECT_NE(signature.trusted_comment.find("timestamp:"), std::string::npos);
    auto verdict = verify_minisign(key(), signature, bytes_of(package));
    EXPECT_TRUE(verdict) << verdict.error();
  }
}

TEST_F(MinisignTest, RefusesAChangedByte) {
  const std::string package(1000, 'x');
  for (auto format : {SignatureFormat::Prehashed, SignatureFormat::Legacy}) {
    const MinisignSignature signature = signature_over(package, format);
    for (std::size_t at : {std::size_t{0}, std::size_t{500}, std::size_t{999}}) {
      std::string changed = package;
      // Flipping the lowest bit turns 'x' (0x78) into 'y' (0x79), at the first, a middle and the
      // last byte.
      changed[at] ^= 1;
      auto verdict = verify_minisign(key(), signature, bytes_of(changed));
      ASSERT_FALSE(verdict) << at;
      EXPECT_EQ(verdict.error(), "the signature does not match the package");
    }
  }
}

TEST_F(MinisignTest, RefusesAnotherKeysSignature) {
  auto verdict = verify_minisign(key(), signature_over("data", SignatureFormat::Prehashed, *other_), bytes_of("data"));
  ASSERT_FALSE(verdict);
  // The key ids differ, so verification ends at the id comparison, before a signature is checked.
  EXPECT_NE(verdict.error().find("not with the trusted key"), std::string::npos);
}

TEST_F(MinisignTest, RefusesAnotherKeyCarryingTheTrustedKeyId) {
  MinisignSignature forged = signature_over("data", SignatureFormat::Prehashed, *other_);
  // With the id copied, the id comparison passes and the Ed25519 check itself has to refuse the
  // signature.
  forged.key_id = key().key_id;
  auto verdict = verify_minisign(key(), forged, bytes_of("data"));
  ASSERT_FALSE(verdict);
  EXPECT_EQ(verdict.error(), "the signature does not match the package");
}

TEST_F(MinisignTest, RefusesAnAlteredTrustedComment) {
  MinisignSignature signature = signature_over("data", SignatureFormat::Prehashed);
  signature.trusted_comment += "x";
  auto verdict = verify_minisign(key(), signature, bytes_of("data"));
  ASSERT_FALSE(verdict);
  // The package signature is still valid here, so this error can come only from the global
  // signature check.
  EXPECT_EQ(verdict.error(), "the signature's trusted comment is not signed by the trusted key");
}

TEST_F(MinisignTest, RefusesASwitchedAlgorithmTag) {
  MinisignSignature signature = signature_over("data", SignatureFormat::Prehashed);
  // The signature covers the 64-byte hash of the data, but the Legacy path checks it against the
  // four bytes "data" themselves.
  signature.algorithm = SignatureAlgorithm::Legacy;
  EXPECT_FALSE(verify_minisign(key(), signature, bytes_of("data")));
}

TEST_F(MinisignTest, ParsesFilesWithCarriageReturnsAndWithoutFinalLineFeed) {
  std::string file = signer_->signature_file("data");
  std::string crlf;
  for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  auto with_crlf = parse_minisign_signature(crlf);
  ASSERT_TRUE(with_crlf) << with_crlf.error();
  // Verification also shows that no "\r" stayed in the trusted comment, since one extra byte there
  // would break the global signature.
  EXPECT_TRUE(verify_minisign(key(), *with_crlf, bytes_of("data")));
  file.pop_back();
  EXPECT_TRUE(parse_minisign_signature(file));
  std::string key_file = signer_->public_key_file();
  key_file.pop_back();
  EXPECT_TRUE(parse_minisign_public_key(key_file));
}

// Every shortened signature or key file is refused cleanly.
TEST_F(MinisignTest, RefusesEveryTruncation) {
  const std::string signature = signer_->signature_file("data");
  // The loop stops two characters short of the full size, because dropping only the final line
  // feed leaves a valid file.
  for (std::size_t length = 0; length + 1 < signature.size(); ++length) {
    EXPECT_FALSE(parse_minisign_signature(signature.substr(0, length))) << length;
  }
  const std::string key_file = signer_->public_key_file();
  for (std::size_t length = 0; length + 1 < key_file.size(); ++length) {
    EXPECT_FALSE(parse_minisign_public_key(key_file.substr(0, length))) << length;
  }
}

TEST(MinisignParse, RefusesMalformedInput) {
  const char* keys[] = {
      "",
      "not base64!",
      "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldUQQo=",  // "untrusted comment: x\nRWTA\n"
  };
  // The last key has both lines, but its second line is only four base64 characters, at most 3
  // bytes, so the 42-byte size check refuses it.
  for (const char* text : keys) EXPECT_FALSE(decode_minisign_public_key(text)) << text;
  EXPECT_FALSE(parse_minisign_public_key("comment\nRWTKKFHzvNJl9PNYg1tRqq79UrPcZrRHWl1xpuIQvgXGnLjh/jLn58FC\n"));
  // A signature's tag names an algorithm, not a key.
  EXPECT_FALSE(parse_minisign_public_key(
      "untrusted comment: k\nRUTKKFHzvNJl9PNYg1tRqq79UrPcZrRHWl1xpuIQvgXGnLjh/jLn58FC\n"));
  EXPECT_FALSE(decode_minisign_signature(""));
  EXPECT_FALSE(decode_minisign_signature("@@@@"));
}

TEST(MinisignParse, KeyIdIsPrintedLastByteFirst) {
  EXPECT_EQ(key_id_text({0xca, 0x28, 0x51, 0xf3, 0xbc, 0xd2, 0x65, 0xf4}), "F465D2BCF35128CA");
  // The last byte is zero and becomes the top of the number, so 14 digits are printed instead of
  // 16.
  EXPECT_EQ(key_id_text({0x48, 0x66, 0xe3, 0xc5, 0x90, 0x2f, 0x90, 0x00}), "902F90C5E36648");
}

}  // namespace
}  // namespace zf::updater

namespace zf::updater {
namespace {

std::string fixture(const std::string& name) { return testing::read_whole_file(std::string(ZF_TESTDATA_DIR) + "/minisign/" + name); }

// Files written once by minisign, so that verification does not depend only
// on signatures made during the run.
TEST(MinisignFixtures, VerifyStoredSignatures) {
  // The stored files are plain minisign text without the outer base64, so the parse functions are
  // used, not the decode ones.
  auto key = parse_minisign_public_key(fixture("public.key"));
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(key_id_text(key->key_id), "D8DE2F5A51231D88");
  const std::string package = fixture("package");
  for (const char* name : {"prehashed.minisig", "legacy.minisig"}) {
    auto signature = parse_minisign_signature(fixture(name));
    ASSERT_TRUE(signature) << name << ": " << signature.error();
    EXPECT_EQ(signature->trusted_comment, "fixture");
    auto verdict = verify_minisign(*key, *signature,
                                   {reinterpret_cast<const std::uint8_t*>(package.data()), package.size()});
    EXPECT_TRUE(verdict) << name << ": " << verdict.error();
  }
}

}  // namespace
}  // namespace zf::updater
