# Installation layout and the Debian package.
#
#   bin/zenfold
#   share/zenfold/assets/                    shipped data files (find_assets_dir)
#   share/zenfold/demo/                      the demo machine (zenfold --demo)
#   share/applications/com.zenfold.desktop.desktop
#   share/metainfo/com.zenfold.desktop.metainfo.xml
#   share/icons/hicolor/<size>/apps/com.zenfold.desktop.png (+ scalable .svg)
#
# `cpack -G DEB` in the build folder turns the same layout under /usr into a
# .deb whose library dependencies dpkg-shlibdeps works out.
include(GNUInstallDirs)

set(ZF_APP_ID com.zenfold.desktop)
set(ZF_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zenfold)

install(TARGETS zenfold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/desktop/assets/ DESTINATION ${ZF_DATA_DIR}/assets)

install(FILES ${PROJECT_SOURCE_DIR}/desktop/packaging/${ZF_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/packaging/${ZF_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/zenfold.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ZF_APP_ID}.svg)
if(ZF_HAVE_ICONS)
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${ZF_ICON_DIR}/png/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ZF_APP_ID}.png)
  endforeach()
endif()

# The demo machine's library-folder list holds absolute folder paths, so the
# installed copy is written at install time for the final prefix (which for a
# package is the packaging prefix, not the one the build was configured with).
if(TARGET zf-demo-gen)
  install(CODE "
    set(zf_demo_dir \"\${CMAKE_INSTALL_PREFIX}/${ZF_DATA_DIR}/demo\")
    message(STATUS \"Writing the demo machine: \$ENV{DESTDIR}\${zf_demo_dir}\")
    file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${zf_demo_dir}\")
    execute_process(
      COMMAND \"$<TARGET_FILE:zf-demo-gen>\" \"\$ENV{DESTDIR}\${zf_demo_dir}\" \"\${zf_demo_dir}\"
      RESULT_VARIABLE zf_demo_status)
    if(NOT zf_demo_status EQUAL 0)
      message(FATAL_ERROR \"writing the demo machine failed: \${zf_demo_status}\")
    endif()
    execute_process(
      COMMAND \"${CMAKE_COMMAND}\" \"-DSTEAM_ROOT=\$ENV{DESTDIR}\${zf_demo_dir}/steam\" \"-DRSVG=${ZF_RSVG_CONVERT}\"
              \"-DMAGICK=${ZF_MAGICK_CONVERT}\" -P \"${ZF_DRAW_DEMO_COVERS}\"
      RESULT_VARIABLE zf_demo_status)
    if(NOT zf_demo_status EQUAL 0)
      message(FATAL_ERROR \"drawing the demo covers failed: \${zf_demo_status}\")
    endif()
  ")
endif()

set(CPACK_PACKAGE_NAME zenfold-desktop)
set(CPACK_PACKAGE_VENDOR "Zenfold")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zenfold 桌面客户端 - local game-library manager")
set(CPACK_PACKAGE_DESCRIPTION
  "Zenfold reads what the Steam client stored on this computer (library folders,\nmanifests, app information, play time, collections, achievements) and shows\nthe library as a poster wall, together with games of other stores.\nWithout Steam, `zenfold --demo` opens a bundled demo library.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zenfold developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The updater's version rules: "0.1.0-unstable.3" sorts before 0.1.0, which
# Debian writes with a tilde.
set(CPACK_DEBIAN_PACKAGE_VERSION "0.1.0~unstable.3")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zenfold developers")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TLS needs the system's certificate store; links open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
if(UNIX)
  get_property(zf_modules GLOBAL PROPERTY ZF_EMBEDDED_MODULES)
  get_property(zf_probes GLOBAL PROPERTY ZF_PACKAGE_PROBES)
  set(ZF_DEPENDS_FILES "")
  foreach(module IN LISTS zf_modules)
    string(APPEND ZF_DEPENDS_FILES " \"${CMAKE_BINARY_DIR}/lib/${module}.embedded.so\"")
  endforeach()
  foreach(probe IN LISTS zf_probes)
    string(APPEND ZF_DEPENDS_FILES " \"${probe}\"")
  endforeach()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/ModuleDepends.cmake.in ${CMAKE_BINARY_DIR}/ModuleDepends.cmake.in.gen @ONLY)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/ModuleDepends.cmake INPUT ${CMAKE_BINARY_DIR}/ModuleDepends.cmake.in.gen)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/ModuleDepends.cmake)
endif()
include(CPack)
