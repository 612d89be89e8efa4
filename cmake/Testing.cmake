# Tests. Windows test programs run under Wine through testing/wine/wine-run,
# which the harness (scripts/test-all.sh) prepares; ctest calls it as the
# emulator of every Windows test executable.
# COMPANIONS_TESTS=OFF leaves out the GoogleTest programs (the main job
# builds only what ships and what its run uses, and needs no GoogleTest).
option(COMPANIONS_TESTS "Build the GoogleTest test programs" ON)
if(COMPANIONS_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()

# add_test_folder(<folder>): a subsystem's tests/ folder, left out with the
# test programs.
function(add_test_folder folder)
  if(COMPANIONS_TESTS)
    add_subdirectory(${folder})
  endif()
endfunction()

# Under ThreadSanitizer only the test programs labelled "threads" are made,
# and scripts/build.sh builds them through this one target.
if(COMPANIONS_TSAN)
  add_custom_target(threads_tests)
endif()

if(WIN32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testing/wine/wine-run;${COMPANIONS_ARCH})
endif()

# add_gtest(<name> SOURCES <files...> [LIBRARIES <libs...>] [LABELS <labels...>] [OWN_MAIN])
function(add_gtest name)
  if(COMPANIONS_FUZZ OR NOT COMPANIONS_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  # The x86 build runs only smoke tests (32-bit Wine is slow here): build no others.
  if(COMPANIONS_ARCH STREQUAL i686 AND NOT "smoke" IN_LIST ARG_LABELS)
    return()
  endif()
  # ThreadSanitizer is for the tests that run code on several threads.
  if(COMPANIONS_TSAN AND NOT "threads" IN_LIST ARG_LABELS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${ARG_LIBRARIES})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${COMPANIONS_ARCH};${ARG_LABELS}")
  if(COMPANIONS_TSAN)
    add_dependencies(threads_tests ${name})
  endif()
endfunction()

# add_fuzz_target(<name> SOURCES <files...> [LIBRARIES <libs...>] [CORPUS <seed folder>]
#                 [SEEDS <seed files...>] [MALLOC_LIMIT_MB <megabytes>])
# Built only in the fuzz configuration (clang, libFuzzer, ASan and UBSan: see
# scripts/build.sh fuzz); scripts/test-all.sh runs each one for a bounded time
# starting from its seed corpus. SEEDS names seed files from several folders
# (test fixtures beside seeds of the target's own), which the build gathers
# into a corpus folder of the target's own. With MALLOC_LIMIT_MB, a single
# heap request larger than that is a finding (libFuzzer's -malloc_limit_mb).
function(add_fuzz_target name)
  if(NOT COMPANIONS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS;MALLOC_LIMIT_MB" "SOURCES;LIBRARIES;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  if(ARG_SEEDS)
    set(ARG_CORPUS ${CMAKE_BINARY_DIR}/fuzz_seeds/${name})
    add_custom_command(OUTPUT ${ARG_CORPUS}.made
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${ARG_CORPUS}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_CORPUS}
      COMMAND ${CMAKE_COMMAND} -E copy ${ARG_SEEDS} ${ARG_CORPUS}
      COMMAND ${CMAKE_COMMAND} -E touch ${ARG_CORPUS}.made
      DEPENDS ${ARG_SEEDS}
      COMMENT "Gathering the seeds of ${name}")
    add_custom_target(${name}_seeds DEPENDS ${ARG_CORPUS}.made)
    add_dependencies(${name} ${name}_seeds)
  endif()
  if(ARG_CORPUS)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.corpus "${ARG_CORPUS}\n")
  endif()
  if(ARG_MALLOC_LIMIT_MB)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.malloc_limit_mb "${ARG_MALLOC_LIMIT_MB}\n")
  else()
    file(REMOVE ${CMAKE_BINARY_DIR}/fuzzers/${name}.malloc_limit_mb)
  endif()
endfunction()
