#pragma once
// Every host name and fixed address the program knows, in one place: the
// outbound allow-list, the image hosts the page may load pictures from, the
// links the opener accepts, the store endpoints and the update host.
#include <array>
#include <string_view>

namespace zf::hosts {

// Web hosts.
inline constexpr std::string_view kSteamWebApi = "api.steampowered.com";
inline constexpr std::string_view kSteamStore = "store.steampowered.com";
inline constexpr std::string_view kSteamCardExchange = "www.steamcardexchange.net";
inline constexpr std::string_view kSteamCommunity = "steamcommunity.com";
inline constexpr std::string_view kSteamAchievementStats = "astats.astats.nl";
inline constexpr std::string_view kSteamPlayerStats = "steamcharts.com";
inline constexpr std::string_view kJsDelivr = "cdn.jsdelivr.net";
inline constexpr std::string_view kJsDelivrFastly = "fastly.jsdelivr.net";
inline constexpr std::string_view kJsDelivrGcore = "gcore.jsdelivr.net";
inline constexpr std::string_view kEpicStoreBackend = "store-content.ak.epicgames.com";
inline constexpr std::string_view kPlayStationStore = "store.playstation.com";
inline constexpr std::string_view kGitHubRaw = "raw.githubusercontent.com";
inline constexpr std::string_view kGogWeb = "www.gog.com";
inline constexpr std::string_view kSteamDataZh = "steamdb.keylol.com";
inline constexpr std::string_view kXboxGamePassCatalog = "catalog.gamepass.com";
inline constexpr std::string_view kMicrosoftDisplayCatalog = "displaycatalog.mp.microsoft.com";

// The maker's update host and the program's home address on it.
inline constexpr std::string_view kUpdateHost = "updates.zenfold.app";
inline constexpr std::string_view kHomeAddress = "https://updates.zenfold.app/zenfold";
// Release manifests live under this base ("/latest.json", "/unstable.json").
inline constexpr std::string_view kUpdateEndpointBase = "https://updates.zenfold.app/zenfold/desktop";

// The sixteen hosts native code may contact, in this order; the home
// address's host is allowed as well.
inline constexpr std::array<std::string_view, 16> kAllowedHosts = {
    kSteamWebApi,     kSteamStore,       kSteamCardExchange, kSteamCommunity,
    kSteamAchievementStats, kSteamPlayerStats, kJsDelivr,  kJsDelivrFastly,
    kJsDelivrGcore,   kEpicStoreBackend, kPlayStationStore,  kGitHubRaw,
    kGogWeb,          kSteamDataZh,      kXboxGamePassCatalog, kMicrosoftDisplayCatalog};

// Image hosts. The page loads covers from the four Steam CDN hosts; the
// Microsoft Store, GOG and Epic image hosts serve the other platforms'
// pictures. Native code never fetches pictures, so none of them is on the
// outbound allow-list.
inline constexpr std::string_view kSteamStaticCdn = "cdn.akamai.steamstatic.com";
inline constexpr std::string_view kSteamSharedAssetsCdn = "shared.akamai.steamstatic.com";
inline constexpr std::array<std::string_view, 4> kSteamImageHosts = {
    kSteamStaticCdn, kSteamSharedAssetsCdn, "cdn.cloudflare.steamstatic.com", "shared.cloudflare.steamstatic.com"};
inline constexpr std::string_view kSteamCommunityCdn = "shared.cloudflare.steamstatic.com";
inline constexpr std::string_view kMicrosoftStoreImages = "store-images.s-microsoft.com";
inline constexpr std::array<std::string_view, 3> kGogImageHosts = {
    "images.gog-statics.com", "images-1.gog-statics.com", "images-2.gog-statics.com"};
// Legendary/Heroic metadata names its covers here.
inline constexpr std::string_view kEpicImages = "cdn1.epicgames.com";

// The only hosts open_external hands to the browser.
inline constexpr std::array<std::string_view, 3> kOpenExternalHosts = {kSteamStore, kSteamCommunity,
                                                                       kSteamSharedAssetsCdn};

// Store endpoint for app details.
inline constexpr std::string_view kStoreAppDetails = "https://store.steampowered.com/api/appdetails";

// The PlayStation Plus data file, tried in this order.
inline constexpr std::array<std::string_view, 3> kPsPlusAddresses = {
    "https://cdn.jsdelivr.net/gh/zenfold-community/psplus-data@main/data/psplus-games.json",
    "https://fastly.jsdelivr.net/gh/zenfold-community/psplus-data@main/data/psplus-games.json",
    "https://raw.githubusercontent.com/zenfold-community/psplus-data/main/data/psplus-games.json"};

}  // namespace zf::hosts
