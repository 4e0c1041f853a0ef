#pragma once
// The updater: checks a channel's release manifest, downloads this
// platform's package and, once its minisign signature checks out against the
// configured key, installs it. Each operation is blocking; an Updater holds
// only its settings and may be used from any one thread at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.hpp"
#include "desktop/src/updater/manifest.hpp"
#include "desktop/src/updater/minisign.hpp"

namespace zf::updater {

// How the error text of check() begins when the update host cannot be
// reached.
inline constexpr std::string_view kUnreachableManifestText = "could not fetch the release manifest";

// Largest manifest and package the updater accepts.
inline constexpr std::size_t kManifestLimit = 1 << 20;
inline constexpr std::size_t kPackageLimit = std::size_t{1} << 30;

struct UpdaterSettings {
  std::string endpoint;            // the manifest URL (HTTPS)
  std::string public_key;          // base64 of a minisign public-key file
  std::string current_version;     // Semantic Versioning
  std::string platform_key = std::string(current_platform_key());
};

struct AvailableUpdate {
  std::string current_version;
  std::string version;
  std::optional<std::string> date;   // RFC 3339 text as published
  std::optional<std::string> notes;
  PlatformPackage package;
};

// Called once per received chunk of the package, with the response's length
// when known.
using DownloadChunkCallback = std::function<void(std::uint64_t chunk_length, std::optional<std::uint64_t> total)>;

// What the manifest said: the channel's newest version, and the update when
// that version is newer than the current one.
struct UpdateCheck {
  std::string channel_version;
  std::optional<AvailableUpdate> update;
};

class Updater {
 public:
  // Fails when the endpoint is not an HTTPS URL, the public key does not
  // decode, or the current version is not a Semantic Version.
  static Expected<Updater, std::string> create(UpdaterSettings settings);

  // Fetches and reads the manifest. No update when its version is not newer
  // than the current one. Error texts: "could not fetch the release manifest: …"
  // when the host cannot be reached; "release manifest request failed with
  // HTTP status N" for a status of 400 or above; other texts for transport
  // failures, a malformed manifest and a newer release without a package for
  // this platform.
  Expected<UpdateCheck, std::string> check() const;

  // Downloads the update's package. `on_finish` runs once after the last
  // chunk of a complete download.
  Expected<std::string, std::string> download(const AvailableUpdate& update, const DownloadChunkCallback& on_chunk,
                                              const std::function<void()>& on_finish) const;

  // Verifies `package` against the update's signature with the configured
  // key and, only when it matches, installs it (install_package; on POSIX
  // systems it replaces `executable`).
  Expected<void, std::string> install(const AvailableUpdate& update, std::string_view package,
                                      const std::filesystem::path& executable) const;

 private:
  Updater(UpdaterSettings settings, MinisignPublicKey key, SemVer current)
      : settings_(std::move(settings)), key_(key), current_(std::move(current)) {}

  UpdaterSettings settings_;
  MinisignPublicKey key_;
  SemVer current_;
};

}  // namespace zf::updater
