# tools/make_logo draws a LOGO.BMP with the committed one's layout: the same 54 header
# bytes (type, sizes, 320 × 200, 8 bits, no compression, 256 colours) and length.
#   cmake -DTOOL=<make_logo> -DOUT=<scratch.BMP> -DCOMMITTED=<src/resources/LOGO.BMP>
#         -P logo_generator_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make_logo failed: ${rc}")
endif()
file(SIZE ${OUT} got_size)
file(SIZE ${COMMITTED} want_size)
file(READ ${OUT} got HEX LIMIT 54)
file(READ ${COMMITTED} want HEX LIMIT 54)
if(NOT got_size EQUAL want_size OR NOT got STREQUAL want)
  message(FATAL_ERROR "generated logo: ${got_size} bytes, header ${got}; "
    "committed: ${want_size} bytes, header ${want}")
endif()
