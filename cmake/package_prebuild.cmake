# Run by CPack on the staged files before the package is made: a Debian package carries
# its manual pages compressed (gzip -9n, no time stamp, so the package is reproducible).
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(page ${staged})
  if(NOT page MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$")
    continue()
  endif()
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot compress ${page}")
  endif()
endforeach()
