# Settings of the Windows build (cross-built with cmake/mingw-w64-x86_64.cmake
# against the libraries of scripts/windows/deps.sh). Included by the top-level
# CMakeLists.txt before the packages are looked up.

# No GTK/WebKit window on Windows (its window is the WebView2 one of
# desktop/src/window/webview2, built when ZF_WEBVIEW2_SDK names the SDK that
# scripts/windows/webview2-sdk.sh restores), no benchmarks, no sanitizer or
# fuzz builds (those run on Linux).
set(ZF_WITH_WINDOW OFF CACHE BOOL "" FORCE)
set(ZF_BUILD_BENCHMARKS OFF CACHE BOOL "" FORCE)
set(ZF_SANITIZE OFF CACHE BOOL "" FORCE)
set(ZF_FUZZ OFF CACHE BOOL "" FORCE)
# The program's icon and version are Windows resources (desktop/src/app).
enable_language(RC)

set(ZF_WEBVIEW2_SDK "" CACHE PATH "The WebView2 SDK's folder (include/WebView2.h, x64/WebView2Loader.dll); empty: no window")
if(ZF_WEBVIEW2_SDK AND NOT EXISTS ${ZF_WEBVIEW2_SDK}/include/WebView2.h)
  message(FATAL_ERROR "ZF_WEBVIEW2_SDK=${ZF_WEBVIEW2_SDK} holds no include/WebView2.h")
endif()

if(NOT ZF_WIN_DEPS)
  message(FATAL_ERROR "ZF_WIN_DEPS is not set: run scripts/windows/deps.sh and pass its folder")
endif()

# Every library is static; their own needs come with them through pkg-config.
set(PKG_CONFIG_ARGN --static)
set(OPENSSL_ROOT_DIR ${ZF_WIN_DEPS})
set(OPENSSL_USE_STATIC_LIBS TRUE)
set(ZLIB_USE_STATIC_LIBS ON)
set(ICU_ROOT ${ZF_WIN_DEPS})
# ICU's static libraries carry an "s" in front of their usual names.
set(ICU_UC_LIBRARY_RELEASE ${ZF_WIN_DEPS}/lib/libsicuuc.a CACHE FILEPATH "")
set(ICU_DATA_LIBRARY_RELEASE ${ZF_WIN_DEPS}/lib/libsicudt.a CACHE FILEPATH "")
add_compile_definitions(U_STATIC_IMPLEMENTATION)

# libcurl and libsodium are linked statically, which their headers must be
# told (otherwise they declare their functions as DLL imports).
add_compile_definitions(CURL_STATICLIB SODIUM_STATIC)

# What the static libraries and the Windows implementation files call:
# sockets, certificates and random numbers, on top of CMake's defaults for
# MinGW (kernel32, user32, gdi32, shell32, ole32, advapi32, ...). Given as
# standard libraries so that they come last on every link line, after the
# static libraries that need them.
string(APPEND CMAKE_C_STANDARD_LIBRARIES " -lws2_32 -lcrypt32 -lbcrypt -liphlpapi")
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lws2_32 -lcrypt32 -lbcrypt -liphlpapi")

# Tests and build steps that run a built program do so through Wine when it
# is there (the test executables, the demo machine's generator).
find_program(ZF_WINE NAMES wine)
if(ZF_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZF_WINE})
endif()
