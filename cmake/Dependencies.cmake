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

_dependency(ogg ogg)
_dependency(theoradec theoradec LINK deps::ogg)
_dependency(vpx vpx LINK Threads::Threads)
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
