# Imported targets for the third-party libraries, the same names in every
# build: deps::ogg, deps::theoradec, deps::vpx, deps::webpdecoder, deps::yuv,
# deps::log4cplus, deps::minizip (with zlib).
#
# The Windows builds link the static libraries that scripts/bootstrap-deps.sh
# built from Debian's sources into DEPS_PREFIX (zlib and minizip from the same
# source); the host build links Debian's own packages.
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
_dependency(minizip minizip LINK deps::zlib)
