#pragma once
// Helpers for the updater's tests: scratch folders, whole-file writes and a
// signer that drives the real minisign program. Header-only, test code only.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/nettest/child_process.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"
#include "core/util/process.hpp"

namespace zf::updater::testing {

// A fresh folder under the system's temporary folder, removed with the object.
using ScratchDir = zf::testing::TempDir;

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

// Runs the real minisign program with `arguments` (no shell) and expects it
// to succeed; what it prints is dropped. Under Wine the Linux program runs
// (nettest::test_tool).
inline void run_minisign(const std::vector<std::string>& arguments) {
  const auto run = nettest::run_test_tool("minisign", arguments);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 0) << "minisign " << ::testing::PrintToString(arguments);
}

enum class SignatureFormat { Prehashed, Legacy };

// A minisign key pair made by the minisign program in its own scratch folder.
class MinisignSigner {
 public:
  MinisignSigner() {
    run_minisign({"-G", "-W", "-p", nettest::test_tool_path(dir_ / "key.pub"), "-s",
                  nettest::test_tool_path(dir_ / "key.sec")});
  }

  std::string public_key_file() const { return read_whole_file(dir_ / "key.pub"); }
  std::string public_key_base64() const { return base64_of(public_key_file()); }

  // The signature file over `data`, as minisign writes it.
  std::string signature_file(const std::string& data, SignatureFormat format = SignatureFormat::Prehashed) const {
    write_whole_file(dir_ / "package", data);
    std::vector<std::string> arguments{"-S"};
    if (format == SignatureFormat::Legacy) arguments.push_back("-l");
    arguments.insert(arguments.end(),
                     {"-s", nettest::test_tool_path(dir_ / "key.sec"), "-m", nettest::test_tool_path(dir_ / "package"),
                      "-x", nettest::test_tool_path(dir_ / "package.minisig")});
    run_minisign(arguments);
    return read_whole_file(dir_ / "package.minisig");
  }
  std::string signature_base64(const std::string& data, SignatureFormat format = SignatureFormat::Prehashed) const {
    return base64_of(signature_file(data, format));
  }

 private:
  ScratchDir dir_;
};

}  // namespace zf::updater::testing
