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

# Ships a finished deliverable into dist/<arch>/ without its debug
# information, which goes to dist/<arch>/debug/<file>.debug, named in the
# shipped file's .gnu_debuglink. The copy in the build tree keeps everything
# (the tests run it).
function(ship_to_dist target)
  set(debug_file ${DIST_DIR}/debug/$<TARGET_FILE_NAME:${target}>.debug)
  # objcopy writes the current time into the PE header unless
  # SOURCE_DATE_EPOCH says otherwise; 0 as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${MINGW_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}/debug
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${debug_file}
            $<TARGET_FILE:${target}> ${DIST_DIR}/$<TARGET_FILE_NAME:${target}>
    VERBATIM)
  # The linker's map tells which libraries went in (the third-party notices).
  target_link_options(${target} PRIVATE -Wl,-Map=${LINK_MAP_DIR}/${target}.map)
  set_property(GLOBAL APPEND PROPERTY COMPANIONS_DELIVERABLES ${target})
endfunction()
set(LINK_MAP_DIR ${CMAKE_BINARY_DIR}/link-maps)
file(MAKE_DIRECTORY ${LINK_MAP_DIR})

# "deliverables" builds everything dist/<arch>/ holds: the deliverables, their
# third-party notices (THIRD-PARTY-NOTICES.txt, from what each one's link
# really took in) and SHA256SUMS listing them all. Defined once every
# directory has shipped its targets.
set(THIRD_PARTY_NOTICES ${PROJECT_SOURCE_DIR}/cmake/third_party_notices.py)
function(_companions_add_deliverables_target)
  get_property(targets GLOBAL PROPERTY COMPANIONS_DELIVERABLES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(files)
  set(links)
  foreach(target IN LISTS targets)
    list(APPEND files $<TARGET_FILE_NAME:${target}>)
    list(APPEND links --link $<TARGET_FILE_NAME:${target}>=${LINK_MAP_DIR}/${target}.map)
  endforeach()
  # Commas, as a custom command would split a list into arguments.
  string(JOIN "," files ${files} THIRD-PARTY-NOTICES.txt)
  add_custom_target(deliverables ALL
    COMMAND ${Python3_EXECUTABLE} ${THIRD_PARTY_NOTICES} write --dist ${DIST_DIR}
            --deps-prefix ${DEPS_PREFIX} --build-dir ${CMAKE_BINARY_DIR} ${links}
    COMMAND ${CMAKE_COMMAND} -DDIR=${DIST_DIR} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteChecksums.cmake
    DEPENDS ${targets}
    COMMENT "Writing dist/${COMPANIONS_ARCH}/THIRD-PARTY-NOTICES.txt and SHA256SUMS"
    VERBATIM)
  set_property(GLOBAL PROPERTY COMPANIONS_LINKS ${links})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _companions_add_deliverables_target)
