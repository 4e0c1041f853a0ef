# One module folder = one static library from its *.cpp files, one test
# executable from its *_test.cpp files, and benchmark/fuzz executables from
# *_bench.cpp / *_fuzz.cpp. Files are picked up by glob so that adding a module
# file needs no edit here. What differs between systems lives in pairs of
# files, name_posix.cpp and name_windows.cpp; the build takes the one of the
# target system. Where one folder holds two libraries, PORTABLE_ONLY takes
# only the files without a system suffix and SYSTEM_ONLY only the target
# system's own (desktop/src/window/webview2: the window's display-free parts
# build everywhere, the window itself only on Windows).
function(zf_module name)
  cmake_parse_arguments(ZF "PORTABLE_ONLY;SYSTEM_ONLY" "" "DEPS;TEST_DEPS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ZF_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB all_sources CONFIGURE_DEPENDS ${patterns})
  set(lib_sources "")
  set(test_sources "")
  set(bench_sources "")
  set(fuzz_sources "")
  if(WIN32)
    set(other_system_suffix "_posix")
  else()
    set(other_system_suffix "_windows")
  endif()
  foreach(src IN LISTS all_sources)
    if(src MATCHES "${other_system_suffix}(_test)?\\.cpp$")
      continue()
    elseif(ZF_PORTABLE_ONLY AND src MATCHES "_(posix|windows)(_test)?\\.cpp$")
      continue()
    elseif(ZF_SYSTEM_ONLY AND NOT src MATCHES "_(posix|windows)(_test)?\\.cpp$")
      continue()
    elseif(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "_bench\\.cpp$")
      list(APPEND bench_sources ${src})
    elseif(src MATCHES "_fuzz\\.cpp$")
      list(APPEND fuzz_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ZF_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ZF_DEPS})
  endif()

  if(ZF_BUILD_TESTS AND test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ZF_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # The tests' own code is compiled without optimisation, which takes about
    # half the time of -O2 for GoogleTest's macros; the code under test, in
    # the module's library, keeps the tree's flags.
    target_compile_options(${name}_tests PRIVATE -O0)
    target_compile_definitions(${name}_tests PRIVATE
      ZF_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      ZF_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
      ZF_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    if(CMAKE_CROSSCOMPILING)
      # Under an emulator (Wine) every start is costly: one test per executable.
      add_test(NAME ${name}_tests COMMAND ${name}_tests)
      set_tests_properties(${name}_tests PROPERTIES ENVIRONMENT "ZF_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    else()
      # XDG_CONFIG_HOME: the program's settings file (and the launchers'
      # configuration) in a folder of the build, never the user's own.
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ZF_SOURCE_DIR=${PROJECT_SOURCE_DIR};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config")
    endif()
  endif()

  if(ZF_BUILD_BENCHMARKS AND bench_sources)
    foreach(src IN LISTS bench_sources)
      get_filename_component(bench_name ${src} NAME_WE)
      add_executable(${bench_name} ${src})
      target_link_libraries(${bench_name} PRIVATE ${name} ${ZF_TEST_DEPS} benchmark::benchmark)
    endforeach()
  endif()

  if(ZF_FUZZ AND fuzz_sources)
    foreach(src IN LISTS fuzz_sources)
      get_filename_component(fuzz_name ${src} NAME_WE)
      add_executable(${fuzz_name} ${src})
      target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${fuzz_name} PRIVATE ${name} ${ZF_TEST_DEPS})
      set_target_properties(${fuzz_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      set_property(GLOBAL APPEND PROPERTY ZF_FUZZ_TARGETS ${fuzz_name})
    endforeach()
  endif()
endfunction()

# A module that the program carries inside itself (desktop/src/app): its
# copy without debugging sections, lib/<target>.embedded.so, is what gets
# embedded. ZF_EMBEDDED_MODULES lists them for the program and the package.
function(zf_embeddable_module target)
  set(embedded ${CMAKE_BINARY_DIR}/lib/${target}.embedded.so)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --strip-debug $<TARGET_FILE:${target}> ${embedded}
    BYPRODUCTS ${embedded}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ZF_EMBEDDED_MODULES ${target})
endfunction()
