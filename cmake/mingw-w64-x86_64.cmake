# Cross-building for 64-bit Windows with Debian's mingw-w64 (the "posix"
# thread model, which std::thread and std::mutex need).
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DZF_WIN_DEPS=<prefix printed by scripts/windows/deps.sh>
#
# ZF_WIN_DEPS is the folder of the cross-built libraries (see
# scripts/windows/deps.sh); find_package and pkg-config look only there and in
# the compiler's own folder, never at the Linux libraries of this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZF_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZF_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZF_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZF_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZF_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZF_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Try-compiles and the main build see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZF_WIN_DEPS)
if(NOT ZF_WIN_DEPS AND DEFINED ENV{ZF_WIN_DEPS})
  set(ZF_WIN_DEPS "$ENV{ZF_WIN_DEPS}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ZF_MINGW_TRIPLET} ${ZF_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(ZF_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${ZF_WIN_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Everything is linked statically, so the executables need no DLL of the
# compiler's runtime beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Windows 10 is the oldest system served.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
