# Imported targets for the third-party libraries, the same names in every
# build: deps::ogg, deps::theoradec, deps::vpx, deps::webpdecoder, deps::yuv,
# deps::log4cplus, deps::minizip (with zlib).
#
# The Windows builds link the static libraries that scripts/bootstrap-deps.sh
# built from Debian's sources into DEPS_PREFIX (zlib and minizip from the same
# source); the host build links Debian's own packages, minizip excepted (see
# below).
function(_dependency name library)
  cmake_parse_arguments(ARG "" "HOST_LIBRARY" "LINK;DEFINES" ${ARGN})
  if(WIN32)
    set(_lib ${DEPS_PREFIX}/lib/lib${library}.a)
    set(_inc ${DEPS_PREFIX}/include)
    if(NOT EXISTS ${_lib})
      message(FATAL_ERROR "${_lib} is missing: run scripts/bootstrap.sh")
    endif()
  else()
    if(ARG_HOST_LIBRARY)
      set(library ${ARG_HOST_LIBRARY})
    endif()
    find_library(_lib_${name} NAMES ${library} REQUIRED)
    set(_lib ${_lib_${name}})
    set(_inc /usr/include)
  endif()
  add_library(deps::${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(deps::${name} PROPERTIES
    IMPORTED_LOCATION ${_lib}
    INTERFACE_INCLUDE_DIRECTORIES ${_inc}
    INTERFACE_LINK_LIBRARIES "${ARG_LINK}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

find_package(Threads REQUIRED)

# The fuzz targets compile libogg and libtheora's decoder from the sources
# the Windows builds unpack (plain C, without libtheora's assembly), so that
# the fuzzer sees their coverage and steers into the decoder, not only up to it.
if(COMPANIONS_FUZZ)
  if(DEFINED ENV{COMPANIONS_CACHE})
    set(_cache $ENV{COMPANIONS_CACHE})
  else()
    set(_cache /var/cache/companions)
  endif()
  file(GLOB _ogg_sources ${_cache}/src/libogg-*/src/framing.c)
  file(GLOB _theora_sources ${_cache}/src/libtheora-*/lib/decode.c)
  list(SORT _ogg_sources)
  list(SORT _theora_sources)
  list(POP_BACK _ogg_sources _ogg_framing)
  list(POP_BACK _theora_sources _theora_decode)
endif()
if(_ogg_framing AND _theora_decode)
  get_filename_component(_ogg_src ${_ogg_framing} DIRECTORY)
  get_filename_component(_theora_lib ${_theora_decode} DIRECTORY)
  add_library(ogg_instrumented STATIC ${_ogg_src}/framing.c ${_ogg_src}/bitwise.c)
  # The source has no ogg/config_types.h (configure writes it): Debian's, of
  # the same version, comes from the system folder after this one.
  target_include_directories(ogg_instrumented BEFORE PUBLIC ${_ogg_src}/../include)
  # UBSan is left out of both: libogg itself adds a zero offset to its null
  # buffer before the first read, which is not ours to change, and the
  # fuzzers must stop only on what the movie's bytes do. AddressSanitizer
  # still watches every access they make.
  target_compile_options(ogg_instrumented PRIVATE -w -fno-sanitize=undefined)
  add_library(deps::ogg ALIAS ogg_instrumented)
  set(_decoder apiwrapper bitpack decapiwrapper decinfo decode dequant fragment huffdec idct info internal quant state)
  list(TRANSFORM _decoder PREPEND ${_theora_lib}/)
  list(TRANSFORM _decoder APPEND .c)
  add_library(theoradec_instrumented STATIC ${_decoder})
  target_include_directories(theoradec_instrumented BEFORE PUBLIC ${_theora_lib}/../include)
  target_compile_options(theoradec_instrumented PRIVATE -w -fno-sanitize=undefined)
  target_link_libraries(theoradec_instrumented PUBLIC ogg_instrumented)
  add_library(deps::theoradec ALIAS theoradec_instrumented)
else()
  if(COMPANIONS_FUZZ)
    message(WARNING "no libogg or libtheora source under ${_cache}/src (scripts/bootstrap.sh unpacks them): "
                    "the fuzz targets use Debian's, without coverage")
  endif()
  _dependency(ogg ogg)
  _dependency(theoradec theoradec LINK deps::ogg)
endif()
# libvpx likewise: its VP8 decoder alone, in plain C (libvpx's generic
# target), configured and built by its own scripts as a step of the build.
if(COMPANIONS_FUZZ)
  file(GLOB _vpx_sources ${_cache}/src/libvpx-*/configure)
  list(SORT _vpx_sources)
  list(POP_BACK _vpx_sources _vpx_configure)
endif()
if(_vpx_configure)
  include(ExternalProject)
  get_filename_component(_vpx_src ${_vpx_configure} DIRECTORY)
  set(_vpx_prefix ${CMAKE_BINARY_DIR}/vpx_instrumented)
  cmake_host_system_information(RESULT _jobs QUERY NUMBER_OF_LOGICAL_CORES)
  # No UBSan, as for libogg and libtheora above.
  ExternalProject_Add(vpx_instrumented_build
    SOURCE_DIR ${_vpx_src}
    BINARY_DIR ${_vpx_prefix}/build
    INSTALL_DIR ${_vpx_prefix}
    DOWNLOAD_COMMAND ""
    UPDATE_COMMAND ""
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER} CXX=${CMAKE_CXX_COMPILER}
      LD=${CMAKE_C_COMPILER} LDFLAGS=-fsanitize=address
      ${_vpx_src}/configure --target=generic-gnu --prefix=<INSTALL_DIR> --enable-static --disable-shared
      --disable-vp9 --disable-vp8-encoder --enable-vp8-decoder --disable-examples --disable-tools
      --disable-docs --disable-unit-tests --disable-webm-io --disable-libyuv
      --disable-install-bins --disable-install-srcs
      "--extra-cflags=-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
    BUILD_COMMAND make -s -j${_jobs}
    INSTALL_COMMAND make -s install
    BUILD_BYPRODUCTS <INSTALL_DIR>/lib/libvpx.a)
  file(MAKE_DIRECTORY ${_vpx_prefix}/include)
  add_library(vpx_instrumented INTERFACE)
  target_include_directories(vpx_instrumented INTERFACE ${_vpx_prefix}/include)
  target_link_libraries(vpx_instrumented INTERFACE ${_vpx_prefix}/lib/libvpx.a Threads::Threads)
  add_dependencies(vpx_instrumented vpx_instrumented_build)
  add_library(deps::vpx ALIAS vpx_instrumented)
else()
  if(COMPANIONS_FUZZ)
    message(WARNING "no libvpx source under ${_cache}/src: the fuzz targets use Debian's, without coverage")
  endif()
  _dependency(vpx vpx LINK Threads::Threads)
endif()
# Debian ships the decoder only inside the full library.
_dependency(webpdecoder webpdecoder HOST_LIBRARY webp)
_dependency(yuv yuv)
_dependency(zlib z)
if(WIN32)
  _dependency(log4cplus log4cplus LINK advapi32)
else()
  _dependency(log4cplus log4cplus LINK Threads::Threads)
endif()
# The host builds compile the unzip that ships, from the zlib source the
# Windows builds unpack: Debian's minizip 1.1 never reads zip64 sizes on a
# 64-bit host (it looks for an all-ones unsigned long, not 0xFFFFFFFF), and
# the fuzz targets need minizip's coverage to explore it.
if(NOT WIN32)
  if(DEFINED ENV{COMPANIONS_CACHE})
    set(_cache $ENV{COMPANIONS_CACHE})
  else()
    set(_cache /var/cache/companions)
  endif()
  file(GLOB _sources ${_cache}/src/zlib-*/contrib/minizip/unzip.c)
  list(SORT _sources)
  list(POP_BACK _sources _unzip)
endif()
if(_unzip)
  get_filename_component(_minizip ${_unzip} DIRECTORY)
  add_library(minizip_shipped STATIC ${_minizip}/unzip.c ${_minizip}/ioapi.c)
  # Our includes name <minizip/unzip.h>: its parent folder goes first.
  target_include_directories(minizip_shipped BEFORE PUBLIC ${_minizip}/..)
  target_compile_options(minizip_shipped PRIVATE -w)
  target_link_libraries(minizip_shipped PUBLIC deps::zlib)
  add_library(deps::minizip ALIAS minizip_shipped)
else()
  if(NOT WIN32)
    message(WARNING "no zlib source under ${_cache}/src (scripts/bootstrap.sh unpacks it): "
                    "the host builds use Debian's minizip, without zip64 and without coverage")
  endif()
  _dependency(minizip minizip LINK deps::zlib)
endif()
