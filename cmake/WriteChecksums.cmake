# cmake -DDIR=<folder> -DFILES=<name,...> -P WriteChecksums.cmake
# Writes <folder>/SHA256SUMS for the named files in the form `sha256sum -c`
# reads, sorted by name so that the list itself is reproducible.
string(REPLACE "," ";" FILES "${FILES}")
list(SORT FILES)
set(lines "")
foreach(name IN LISTS FILES)
  if(NOT EXISTS ${DIR}/${name})
    message(FATAL_ERROR "${DIR}/${name} is missing")
  endif()
  file(SHA256 ${DIR}/${name} hash)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE ${DIR}/SHA256SUMS.tmp "${lines}")
file(RENAME ${DIR}/SHA256SUMS.tmp ${DIR}/SHA256SUMS)
