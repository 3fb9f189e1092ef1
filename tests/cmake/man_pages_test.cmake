# Each manual page rendered as man(1) renders it (preconv for the UTF-8 source, then
# groff -man) with every warning on ("all" leaves out undefined macros, the likeliest
# slip of a page, so "mac" is asked for too): no warning, and text on every page.
#   cmake -DPAGES="a.1|b.5" -P man_pages_test.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" pages "${PAGES}")
foreach(page ${pages})
  execute_process(COMMAND preconv ${page}
    COMMAND groff -w all -w mac -man -Tutf8
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${page}: groff exit ${rc}:\n${err}")
  endif()
  string(LENGTH "${out}" length)
  if(length LESS 2000)
    message(FATAL_ERROR "${page}: only ${length} bytes rendered")
  endif()
endforeach()
