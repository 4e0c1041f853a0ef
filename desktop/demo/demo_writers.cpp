/*
 * Produces the text and binary key-value formats and the app information file that wraps binary
 * records. Both writers append to a string as they are called and return themselves for chaining,
 * so the call order is the file order and each begin needs its own end. With a KeyTable the binary
 * writer stores key numbers instead of names; appinfo_file then appends that table, so it must run
 * after the last record is built.
 */
#include "desktop/demo/demo_writers.hpp"

#include <openssl/sha.h>

#include <array>

namespace zf::demo {
namespace {

// Shifts put the lowest byte first whatever the byte order of the machine: 0x07564429 becomes 29
// 44 56 07.
void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_u64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Escapes backslashes and quotes, so a\b is written as "a\\b". Line breaks pass through unchanged.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

void KvTextWriter::indent() { out_.append(static_cast<std::size_t>(depth_), '\t'); }

KvTextWriter& KvTextWriter::begin(std::string_view key) {
  indent();
  out_ += quoted(key) + "\n";
  indent();
  out_ += "{\n";
  ++depth_;
  return *this;
}

KvTextWriter& KvTextWriter::value(std::string_view key, std::string_view text) {
  indent();
  out_ += quoted(key) + "\t\t" + quoted(text) + "\n";
  return *this;
}

KvTextWriter& KvTextWriter::end() {
  // Lowered before the indent so that the closing brace lines up with its key.
  --depth_;
  indent();
  out_ += "}\n";
  return *this;
}

std::uint32_t KeyTable::index_of(std::string_view key) {
  auto found = index_.find(key);
  if (found == index_.end()) {
    // The number is the position the key is about to take in strings_, so the two containers must
    // grow together.
    found = index_.emplace(std::string(key), static_cast<std::uint32_t>(strings_.size())).first;
    strings_.emplace_back(key);
  }
  return found->second;
}

void KvBinaryWriter::key(std::string_view text) {
  if (key_table_ == nullptr) {
    out_.append(text);
    out_.push_back('\0');
    return;
  }
  put_u32(out_, key_table_->index_of(text));
}

KvBinaryWriter& KvBinaryWriter::begin(std::string_view name) {
  out_.push_back('\x00');
  key(name);
  return *this;
}

KvBinaryWriter& KvBinaryWriter::string(std::string_view name, std::string_view text) {
  out_.push_back('\x01');
  key(name);
  out_.append(text);
  out_.push_back('\0');
  return *this;
}

KvBinaryWriter& KvBinaryWriter::int32(std::string_view name, std::int32_t number) {
  out_.push_back('\x02');
  key(name);
  put_u32(out_, static_cast<std::uint32_t>(number));
  return *this;
}

KvBinaryWriter& KvBinaryWriter::uint64(std::string_view name, std::uint64_t number) {
  out_.push_back('\x07');
  key(name);
  put_u64(out_, number);
  return *this;
}

KvBinaryWriter& KvBinaryWriter::end() {
  out_.push_back('\x08');
  return *this;
}

std::string appinfo_file(const std::vector<AppInfoRecord>& records, const KeyTable& key_table) {
  std::string body;
  for (const AppInfoRecord& record : records) {
    put_u32(body, record.appid);
    // Counts the bytes after this field: 4 + 4 + 8 + 20 + 4 + 20 = 60, plus the data. A record
    // with 100 bytes of data gets 160.
    put_u32(body, static_cast<std::uint32_t>(60 + record.data.size()));
    put_u32(body, 2);  // info state: normal
    put_u32(body, record.last_updated);
    put_u64(body, 0);  // access token
    // The client hashes the text form it received, which does not exist
    // here; the hash of the binary data is the real one.
    std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
    SHA1(reinterpret_cast<const unsigned char*>(record.data.data()), record.data.size(), digest.data());
    body.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    put_u32(body, record.change_number);
    body.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    body += record.data;
  }
  put_u32(body, 0);  // end of the record list

  std::string out;
  put_u32(out, 0x07564429);
  put_u32(out, 1);  // universe: public
  // The key table's offset from the start of the file. The header is 4 + 4 + 8 = 16 bytes long,
  // which is why the body is built first.
  put_u64(out, 16 + body.size());
  out += body;
  put_u32(out, static_cast<std::uint32_t>(key_table.strings().size()));
  for (const std::string& key : key_table.strings()) {
    out += key;
    out.push_back('\0');
  }
  return out;
}

}  // namespace zf::demo
