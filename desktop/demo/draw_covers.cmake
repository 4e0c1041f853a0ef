# Turns the demo machine's cover drawings into pictures:
#   cmake -DSTEAM_ROOT=<demo>/steam -DRSVG=<rsvg-convert> -DMAGICK=<convert> -P draw_covers.cmake
# Every "<name>.jpg.svg" or "<name>.png.svg" below the Steam root becomes
# "<name>.jpg" or "<name>.png" and the drawing is removed. Without the tools the
# drawings are only removed, and the demo wall falls back to remote covers.
file(GLOB_RECURSE drawings "${STEAM_ROOT}/appcache/librarycache/*.svg" "${STEAM_ROOT}/userdata/*.svg")
list(LENGTH drawings count)
if(count EQUAL 0)
  return()
endif()
if(NOT EXISTS "${RSVG}" OR NOT EXISTS "${MAGICK}")
  message(WARNING "rsvg-convert or ImageMagick missing: the demo machine has no cover pictures")
  file(REMOVE ${drawings})
  return()
endif()
foreach(drawing IN LISTS drawings)
  string(REGEX REPLACE "\\.svg$" "" picture "${drawing}")
  set(drawn "${picture}.drawn.png")
  execute_process(COMMAND "${RSVG}" -o "${drawn}" "${drawing}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "rsvg-convert failed on ${drawing}")
  endif()
  if(picture MATCHES "\\.png$")
    execute_process(COMMAND "${MAGICK}" "${drawn}" -strip "PNG24:${picture}" RESULT_VARIABLE status)
  else()
    execute_process(COMMAND "${MAGICK}" "${drawn}" -strip -interlace JPEG -quality 82 "${picture}"
                    RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ImageMagick failed on ${drawn}")
  endif()
  file(REMOVE "${drawn}" "${drawing}")
endforeach()
message(STATUS "Drew ${count} demo cover pictures")
