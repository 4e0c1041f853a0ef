#pragma once
// Helpers for the updater's tests: scratch folders, whole-file writes and a
// signer that drives the real minisign program. Header-only, test code only.
#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/util/file.hpp"

namespace zf::updater::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zf-updater-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_whole_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string read_whole_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  EXPECT_TRUE(text) << path;
  return text.value_or("");
}

inline std::string base64_of(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

enum class SignatureFormat { Prehashed, Legacy };

// A minisign key pair made by the minisign program in its own scratch folder.
class MinisignSigner {
 public:
  MinisignSigner() {
    const std::string command = "minisign -G -W -p " + quoted(dir_ / "key.pub") + " -s " + quoted(dir_ / "key.sec") +
                                " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::string public_key_file() const { return read_whole_file(dir_ / "key.pub"); }
  std::string public_key_base64() const { return base64_of(public_key_file()); }

  // The signature file over `data`, as minisign writes it.
  std::string signature_file(const std::string& data, SignatureFormat format = SignatureFormat::Prehashed) const {
    write_whole_file(dir_ / "package", data);
    const std::string command = std::string("minisign -S") + (format == SignatureFormat::Legacy ? " -l" : "") +
                                " -s " + quoted(dir_ / "key.sec") + " -m " + quoted(dir_ / "package") + " -x " +
                                quoted(dir_ / "package.minisig") + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_whole_file(dir_ / "package.minisig");
  }
  std::string signature_base64(const std::string& data, SignatureFormat format = SignatureFormat::Prehashed) const {
    return base64_of(signature_file(data, format));
  }

 private:
  ScratchDir dir_;
};

}  // namespace zf::updater::testing
