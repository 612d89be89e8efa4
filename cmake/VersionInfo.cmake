# Version information for every shipped file (Windows shows it in a file's
# Details): company and product from the screen saver's identity
# (screensaver/shell/saver_identity.h), the project's version numbers, a
# description of the file, and as version text the version with what git
# describes the sources as, written at every build (WriteSourceVersion.cmake).
file(STRINGS ${PROJECT_SOURCE_DIR}/screensaver/shell/saver_identity.h _identity
     REGEX "^#define SAVER_(COMPANY|PRODUCT) ")
foreach(_line IN LISTS _identity)
  if(_line MATCHES "^#define SAVER_([A-Z]+) \"([^\"]+)\"")
    set(SAVER_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT SAVER_COMPANY OR NOT SAVER_PRODUCT)
  message(FATAL_ERROR "screensaver/shell/saver_identity.h names no SAVER_COMPANY or SAVER_PRODUCT")
endif()
set(COMPANIONS_COPYRIGHT "Copyright (C) 2026 ${SAVER_COMPANY}")

set(_generated ${CMAKE_BINARY_DIR}/generated)
set(SOURCE_VERSION_HEADER ${_generated}/source_version.h)
add_custom_target(source_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${SOURCE_VERSION_HEADER} -P ${PROJECT_SOURCE_DIR}/cmake/WriteSourceVersion.cmake
  BYPRODUCTS ${SOURCE_VERSION_HEADER}
  VERBATIM)

# add_version_info(<target> <description>)
function(add_version_info target description)
  file(READ ${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in template)
  set(TARGET ${target})
  set(DESCRIPTION ${description})
  set(COMPANY ${SAVER_COMPANY})
  set(PRODUCT ${SAVER_PRODUCT})
  set(COPYRIGHT ${COMPANIONS_COPYRIGHT})
  string(REPLACE "." "," VERSION_NUMBERS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  set(FILE_TYPE "$<IF:$<STREQUAL:$<TARGET_PROPERTY:${target},TYPE>,SHARED_LIBRARY>,VFT_DLL,VFT_APP>")
  string(CONFIGURE "${template}" content @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_info.rc)
  file(GENERATE OUTPUT ${rc} CONTENT "${content}")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${SOURCE_VERSION_HEADER})
  target_include_directories(${target} PRIVATE ${_generated})
  add_dependencies(${target} source_version)
endfunction()
