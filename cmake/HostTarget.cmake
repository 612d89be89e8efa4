# The native Linux build of the portable code, for its tests, sanitizers and fuzzers.
set(COMPANIONS_ARCH host)
option(COMPANIONS_FUZZ "Build only the fuzz targets (clang with libFuzzer, ASan and UBSan)" OFF)
option(COMPANIONS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(COMPANIONS_FUZZ)
  # Every library a fuzz target links must report its coverage, or the fuzzer
  # cannot steer by the code it is meant to explore.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(COMPANIONS_SANITIZE OR COMPANIONS_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)
