# `cmake --install` of this build into a staging root (DESTDIR), then the installed command
# line is run: it must start from there and show the build's version.
#   cmake -DBUILD=<build folder> -DSTAGE=<scratch folder> -DVERSION=<x.y.z> -P install_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix /opt/brisalto
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/brisalto share/doc/brisalto/README.md share/man/man1/brisalto.1
    share/man/man5/brisalto-captions.5 share/bash-completion/completions/brisalto)
  if(NOT EXISTS ${STAGE}/opt/brisalto/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND ${STAGE}/opt/brisalto/bin/brisalto --version
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "brisalto ${VERSION}\n")
  message(FATAL_ERROR "installed brisalto --version: exit ${rc}, \"${out}\"")
endif()
