#include "desktop/src/updater/updater.hpp"

#include <fmt/format.h>

#include "desktop/src/updater/fetch.hpp"
#include "desktop/src/updater/install.hpp"

namespace zf::updater {
namespace {

// The texts are chosen so that callers can tell a missing manifest (the
// markers "404", "503" and "could not fetch") from a broken one: they never
// quote the server's body, and a transport failure is described by libcurl's
// fixed text, which names no host or port.
std::string manifest_fetch_error(const FetchError& error) {
  switch (error.kind) {
    case FetchFailure::Unreachable:
      return fmt::format("{}: {}", kUnreachableManifestText, error.text);
    case FetchFailure::Status:
      return fmt::format("release manifest request failed with HTTP status {}", error.status);
    case FetchFailure::TooLarge:
      return fmt::format("release manifest is larger than {} bytes", kManifestLimit);
    // Breaking out to the final return gives the function a result even for a kind that no case
    // handles.
    case FetchFailure::Transfer:
      break;
  }
  return fmt::format("release manifest request failed: {}", error.summary);
}

// Unlike the manifest texts, these give an unreachable host no wording of its own: it shares the
// general failure text.
std::string package_fetch_error(const FetchError& error) {
  switch (error.kind) {
    case FetchFailure::Status:
      return fmt::format("package download failed with HTTP status {}", error.status);
    case FetchFailure::TooLarge:
      return fmt::format("package is larger than {} bytes", kPackageLimit);
    case FetchFailure::Unreachable:
    case FetchFailure::Transfer:
      break;
  }
  return fmt::format("package download failed: {}", error.text);
}

}  // namespace

Expected<Updater, std::string> Updater::create(UpdaterSettings settings) {
  if (auto syntax = check_url_syntax(settings.endpoint); !syntax) {
    return make_unexpected(fmt::format("invalid update endpoint: {}", syntax.error()));
  }
  if (!settings.endpoint.starts_with("https://")) {
    return make_unexpected(std::string("the update endpoint must use https"));
  }
  auto key = decode_minisign_public_key(settings.public_key);
  if (!key) return make_unexpected(fmt::format("invalid update public key: {}", key.error()));
  auto current = parse_semver(settings.current_version);
  if (!current) return make_unexpected(fmt::format("invalid current version: {}", current.error()));
  // The move comes last because the key and version are decoded from these settings; keeping the
  // decoded forms spares later calls from parsing again.
  return Updater(std::move(settings), *key, std::move(*current));
}

Expected<UpdateCheck, std::string> Updater::check() const {
  auto body = https_get(settings_.endpoint, kManifestLimit);
  if (!body) return make_unexpected(manifest_fetch_error(body.error()));
  auto manifest = parse_release_manifest(*body);
  if (!manifest) return make_unexpected(manifest.error());
  if (compare_precedence(manifest->semver, current_) != std::strong_ordering::greater) {
    return UpdateCheck{manifest->version, std::nullopt};
  }
  auto entry = manifest->platforms.find(settings_.platform_key);
  if (entry == manifest->platforms.end()) {
    return make_unexpected(
        fmt::format("release manifest has no package for the platform \"{}\"", settings_.platform_key));
  }
  return UpdateCheck{manifest->version, AvailableUpdate{settings_.current_version, manifest->version,
                                                       manifest->pub_date, manifest->notes, entry->second}};
}

Expected<std::string, std::string> Updater::download(const AvailableUpdate& update,
                                                     const DownloadChunkCallback& on_chunk,
                                                     const std::function<void()>& on_finish) const {
  // This address comes from the manifest, so create() has not checked it.
  if (auto syntax = check_url_syntax(update.package.url); !syntax) {
    return make_unexpected(fmt::format("invalid package address: {}", syntax.error()));
  }
  auto body = https_get(update.package.url, kPackageLimit,
                        [&on_chunk](std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> length) {
                          // Calling an empty std::function would throw, so both callbacks are
                          // optional.
                          if (on_chunk) on_chunk(chunk.size(), length);
                        });
  if (!body) return make_unexpected(package_fetch_error(body.error()));
  // A failed download has already returned, even if on_chunk reported some chunks before the
  // failure.
  if (on_finish) on_finish();
  return std::move(*body);
}

Expected<void, std::string> Updater::install(const AvailableUpdate& update, std::string_view package,
                                             const std::filesystem::path& executable) const {
  auto signature = decode_minisign_signature(update.package.signature);
  if (!signature) return make_unexpected(fmt::format("the package signature is unreadable: {}", signature.error()));
  // A view of the caller's memory, not a copy: the same bytes are verified and then installed, so
  // they must stay unchanged until this returns.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(package.data()), package.size());
  if (auto verdict = verify_minisign(key_, *signature, bytes); !verdict) {
    return make_unexpected(fmt::format("the package was refused: {}", verdict.error()));
  }
  return install_package(InstallTarget{executable, update.package.url}, bytes);
}

}  // namespace zf::updater
