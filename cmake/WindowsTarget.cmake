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
set(DEPS_PREFIX ${_cache}/deps/${COMPANIONS_ARCH} CACHE PATH "Prefix of the static dependencies")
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
# tree> wherever the clone is (the later map wins where both match).
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/companions;-ffile-prefix-map=${CMAKE_BINARY_DIR}=/companions/build/${COMPANIONS_ARCH}>")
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
  set_property(GLOBAL APPEND PROPERTY COMPANIONS_DELIVERABLES ${target})
endfunction()

# "deliverables" builds everything dist/<arch>/ holds and lists it with its
# checksums in dist/<arch>/SHA256SUMS. Defined once every directory has
# shipped its targets.
function(_companions_add_deliverables_target)
  get_property(targets GLOBAL PROPERTY COMPANIONS_DELIVERABLES)
  set(files)
  foreach(target IN LISTS targets)
    list(APPEND files $<TARGET_FILE_NAME:${target}>)
  endforeach()
  # Commas, as a custom command would split a list into arguments.
  string(JOIN "," files ${files})
  add_custom_target(deliverables ALL
    COMMAND ${CMAKE_COMMAND} -DDIR=${DIST_DIR} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteChecksums.cmake
    DEPENDS ${targets}
    COMMENT "Listing dist/${COMPANIONS_ARCH}/SHA256SUMS"
    VERBATIM)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _companions_add_deliverables_target)
