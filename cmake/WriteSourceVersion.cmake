# cmake -DSOURCE_DIR=<clone> -DOUTPUT=<header> -P WriteSourceVersion.cmake
# Writes the header that gives the shipped files' version text: the version
# and what git describes the sources as (the commit, "-dirty" with changes),
# as dist/BUILDINFO says. COMPANIONS_SOURCE_VERSION in the environment
# overrides git, for a copy of the tree that is no checkout. The header is
# rewritten only when the text changes, so a build of the same sources
# compiles nothing again.
if(NOT "$ENV{COMPANIONS_SOURCE_VERSION}" STREQUAL "")
  set(described $ENV{COMPANIONS_SOURCE_VERSION})
else()
  execute_process(COMMAND git -c safe.directory=${SOURCE_DIR} -C ${SOURCE_DIR} describe --always --dirty
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(described "unknown")
  endif()
endif()
set(text "#define COMPANIONS_SOURCE_VERSION \"${VERSION} (${described})\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
