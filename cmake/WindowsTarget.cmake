# Settings of the two mingw-w64 builds: the shipped x86 binaries and the x64
# build that the test suite runs under 64-bit Wine.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(COMPANIONS_ARCH x86_64)
else()
  set(COMPANIONS_ARCH i686)
endif()

# Static dependencies built by scripts/bootstrap-deps.sh.
if(DEFINED ENV{COMPANIONS_CACHE})
  set(_cache $ENV{COMPANIONS_CACHE})
else()
  set(_cache /var/cache/companions)
endif()
set(COMPANIONS_CACHE_DIR ${_cache} CACHE PATH "The set-up's cache (scripts/lib/common.sh)")
set(DEPS_PREFIX ${COMPANIONS_CACHE_DIR}/deps/${COMPANIONS_ARCH} CACHE PATH "Prefix of the static dependencies")
list(APPEND CMAKE_FIND_ROOT_PATH ${DEPS_PREFIX})

set(DIST_DIR ${PROJECT_SOURCE_DIR}/dist/${COMPANIONS_ARCH})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Shipped binaries need nothing beside them but system DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
add_compile_options(-Wall -Wextra)

# The same sources give the same bytes wherever and whenever they are built:
# no link time in the PE header, and no clone or build folder in strings
# (__FILE__) or debug information. Sources appear as /companions/<path in the
# tree> wherever the clone is (the later map wins where both match); the
# dependencies' headers as /companions-cache/..., as the set-up maps the cache
# when it builds them (scripts/bootstrap-deps.sh).
file(REAL_PATH ${COMPANIONS_CACHE_DIR} _real_cache)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${_real_cache}=/companions-cache;-ffile-prefix-map=${COMPANIONS_CACHE_DIR}=/companions-cache;-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/companions;-ffile-prefix-map=${CMAKE_BINARY_DIR}=/companions/build/${COMPANIONS_ARCH}>")
add_link_options(-Wl,--no-insert-timestamp)

find_program(MINGW_OBJCOPY ${MINGW_TRIPLE}-objcopy REQUIRED)

enable_language(RC)
include(VersionInfo)

# What dist/<arch>/ is to hold is made in SHIP_DIR first: the deliverables
# target alone writes dist/<arch>/, all of it at once, so a rebuild of one
# target cannot leave SHA256SUMS behind the files it lists.
set(SHIP_DIR ${CMAKE_BINARY_DIR}/ship)

# ship_to_dist(<target> DESCRIPTION <text>): a finished deliverable, with
# version information whose file description is <text>, is shipped without
# its debug information, which goes to debug/<file>.debug, named in the
# shipped file's .gnu_debuglink. The copy in the build tree keeps everything
# (the unit tests run it). The shipped file is laid out as signing leaves it
# (cmake/align_for_signing.py), so that a signed file with its signature
# removed is again the reproducible one (scripts/sign.sh).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(ship_to_dist target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "ship_to_dist(${target}) needs a DESCRIPTION for its version information")
  endif()
  add_version_info(${target} "${ARG_DESCRIPTION}")
  set(debug_file ${SHIP_DIR}/debug/$<TARGET_FILE_NAME:${target}>.debug)
  # objcopy writes the current time into the PE header unless
  # SOURCE_DATE_EPOCH says otherwise; 0 as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${MINGW_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SHIP_DIR}/debug
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${debug_file}
            $<TARGET_FILE:${target}> ${SHIP_DIR}/$<TARGET_FILE_NAME:${target}>
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/align_for_signing.py
            ${SHIP_DIR}/$<TARGET_FILE_NAME:${target}>
    VERBATIM)
  # The linker's map tells which libraries went in (the third-party notices).
  target_link_options(${target} PRIVATE -Wl,-Map=${LINK_MAP_DIR}/${target}.map)
  set_property(GLOBAL APPEND PROPERTY COMPANIONS_DELIVERABLES ${target})
endfunction()
set(LINK_MAP_DIR ${CMAKE_BINARY_DIR}/link-maps)
file(MAKE_DIRECTORY ${LINK_MAP_DIR})

# "deliverables" makes everything dist/<arch>/ holds and then writes it
# there: the deliverables, their debug files, their third-party notices
# (THIRD-PARTY-NOTICES.txt, from what each one's link really took in) and
# SHA256SUMS listing the shipped files. Defined once every directory has
# shipped its targets.
set(THIRD_PARTY_NOTICES ${PROJECT_SOURCE_DIR}/cmake/third_party_notices.py)
function(_companions_add_deliverables_target)
  get_property(targets GLOBAL PROPERTY COMPANIONS_DELIVERABLES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(files)
  set(debug_files)
  set(links)
  foreach(target IN LISTS targets)
    list(APPEND files $<TARGET_FILE_NAME:${target}>)
    list(APPEND debug_files debug/$<TARGET_FILE_NAME:${target}>.debug)
    list(APPEND links --link $<TARGET_FILE_NAME:${target}>=${LINK_MAP_DIR}/${target}.map)
  endforeach()
  # Commas, as a custom command would split a list into arguments.
  string(JOIN "," files ${files} THIRD-PARTY-NOTICES.txt)
  string(JOIN "," published ${files} SHA256SUMS ${debug_files})
  add_custom_target(deliverables ALL
    COMMAND ${Python3_EXECUTABLE} ${THIRD_PARTY_NOTICES} write --dist ${SHIP_DIR}
            --deps-prefix ${DEPS_PREFIX} --build-dir ${CMAKE_BINARY_DIR} ${links}
    COMMAND ${CMAKE_COMMAND} -DDIR=${SHIP_DIR} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteChecksums.cmake
    COMMAND ${CMAKE_COMMAND} -DFROM=${SHIP_DIR} -DTO=${DIST_DIR} "-DFILES=${published}"
            -P ${PROJECT_SOURCE_DIR}/cmake/PublishDist.cmake
    DEPENDS ${targets}
    COMMENT "Writing dist/${COMPANIONS_ARCH}/"
    VERBATIM)
  set_property(GLOBAL PROPERTY COMPANIONS_LINKS ${links})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _companions_add_deliverables_target)
