#pragma once
// Compiled-in configuration of the program: identity, window, page policy and
// updater settings. Host lists shared with the network layer live in
// core/net/hosts.hpp.
#include <string_view>

namespace zf::config {

inline constexpr std::string_view kProductName = "Zenfold";
// The version the updater compares against and the page shows; not the
// core_info version. Read it through app_version().
inline constexpr std::string_view kAppVersion = "0.1.0-unstable.3";

// The version of this build: kAppVersion, unless the build was configured
// with another (the CMake cache variable ZF_APP_VERSION, or ZF_VERSION in
// the environment of the configure step; the release script sets them).
std::string_view app_version();
inline constexpr std::string_view kIdentifier = "com.zenfold.desktop";
inline constexpr std::string_view kPackageName = "zenfold-desktop";
inline constexpr std::string_view kDescription = "Zenfold 桌面客户端";

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainWindowTitle = "Zenfold · 禅叠馆";
// The opening size, at most 90 % of the monitor's work area; the minimum fits
// a 1366 × 768 screen at 125 % scaling (1093 × 614 logical pixels less panels).
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 820;
inline constexpr int kWindowMinWidth = 800;
inline constexpr int kWindowMinHeight = 560;
inline constexpr std::string_view kEntryDocument = "index.html";
inline constexpr int kDevServerPort = 5273;

// core_info's constants.
inline constexpr std::string_view kCoreVersion = "0.1.0";
inline constexpr std::string_view kCoreStage = "S1";

// Local API server defaults.
inline constexpr int kServeDefaultPort = 8787;
// The fixed token `serve --dev` accepts (unless ZF_CORE_TOKEN sets another),
// for the page's development server, whose build sends the same one. Without
// --dev every start makes a fresh random token.
inline constexpr std::string_view kDevCoreToken = "zf-dev-token";
// Environment variable that points the window at the page's development
// server instead of the embedded page.
inline constexpr std::string_view kDevUrlVariable = "ZF_DEV_URL";
inline constexpr std::string_view kDevServerUrl = "http://localhost:5273/";

// Updater settings. The release manifests live under
// hosts::kUpdateEndpointBase. Every package is checked against this minisign
// public key: the base64 of the two-line public-key file (152 characters).
// ZF_UPDATE_PUBKEY, when set and not blank, replaces it (for testing a
// self-signed channel); verification itself cannot be turned off.
inline constexpr std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzM0NzlGQ0MyQjJBMUY0RgpSV1JQSHlvcnpKOUh3L3U1OFVvUm43Qzg0bnVR"
    "VFhqNnM3Qkw2OXVXMVZvOWNvZlBCNTh3bkllcQo=";
inline constexpr const char* kUpdatePublicKeyVariable = "ZF_UPDATE_PUBKEY";

}  // namespace zf::config
