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

# Copies a finished deliverable into dist/<arch>/.
function(ship_to_dist target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${DIST_DIR}/
    VERBATIM)
endfunction()
