#pragma once
// Compiled-in configuration of the program: identity, window, page policy and
// updater settings. Host lists shared with the network layer live in
// core/net/hosts.hpp.
#include <string_view>

namespace zf::config {

inline constexpr std::string_view kProductName = "Zenfold";
// The version the updater compares against and the page shows; not the
// core_info version.
inline constexpr std::string_view kAppVersion = "0.1.0-unstable.3";
inline constexpr std::string_view kIdentifier = "com.zenfold.desktop";
inline constexpr std::string_view kPackageName = "zenfold-desktop";
inline constexpr std::string_view kDescription = "Zenfold 桌面客户端";

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainWindowTitle = "Zenfold · 禅叠馆";
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 820;
inline constexpr int kWindowMinWidth = 960;
inline constexpr int kWindowMinHeight = 640;
inline constexpr std::string_view kEntryDocument = "index.html";
inline constexpr int kDevServerPort = 5273;

// core_info's constants.
inline constexpr std::string_view kCoreVersion = "0.1.0";
inline constexpr std::string_view kCoreStage = "S1";

// Local API server defaults.
inline constexpr int kServeDefaultPort = 8787;

}  // namespace zf::config
