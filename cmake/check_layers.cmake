# The layering check: no #include runs from a lower layer up to a higher one, and no Qt
# header is included outside src/ui. Static libraries cannot refuse an upward include by
# themselves (every folder sees every header under src/), so the build runs this script
# (target check_layers, part of `all`) and fails when it reports anything.
#
#   cmake -P cmake/check_layers.cmake [-DSRC=<src folder>] [-DEXCEPTIONS=<list>]
#
# SRC defaults to this repository's src/; EXCEPTIONS replaces the list below (the check's
# own test runs it on small trees of its own). Each finding is printed as
#   src/project/build.cpp:15: includes vob/mux_title.h (layer formats above layer project)
cmake_minimum_required(VERSION 3.25)

# Layers, lowest first, and the folders under src/ in each.
set(layer_names platform project formats app "front end")
set(layer_of_platform 0)
set(layer_of_text 0)
set(layer_of_project 1)
set(layer_of_audio 2)
set(layer_of_vob 2)
set(layer_of_ifo 2)
set(layer_of_subtitle 2)
set(layer_of_extract 2)
set(layer_of_verify 2)
set(layer_of_app 3)
set(layer_of_cli 4)
set(layer_of_ui 4)

# Within one layer, the other folders each folder may include; any folder of a lower
# layer it may always include. Kept free of cycles, so the formats read as a small tree:
# audio at the bottom, vob above it, subtitle above vob; extract reads what the others write.
set(may_include_platform text)  # the text canvas draws Shift-JIS captions
set(may_include_text)           # character rules and fixed messages only
set(may_include_project)
set(may_include_audio)
set(may_include_vob audio)  # the multiplexers read the WAVE tracks (and their 48 kHz copy)
set(may_include_ifo)        # takes the title layout from the project, never a VOB writer
set(may_include_subtitle vob)  # implements vob's CaptionSource, writes its packs with vob/pack.h
set(may_include_extract audio vob ifo)  # reads packs and IFO fields, writes WAVE files
set(may_include_verify vob extract)  # judges NAV and LPCM packs as the extraction reads them
set(may_include_app)
set(may_include_cli)  # the two front ends never include each other
set(may_include_ui)

# Upward includes allowed by exception, one "file > included header" per line. There are
# none: the check fails on an entry that no longer occurs, so this list can only shrink.
set(default_exceptions)

if(NOT DEFINED SRC)
  set(SRC ${CMAKE_CURRENT_LIST_DIR}/../src)
endif()
get_filename_component(SRC ${SRC} ABSOLUTE)
get_filename_component(root ${SRC} DIRECTORY)
if(DEFINED EXCEPTIONS)
  set(exceptions ${EXCEPTIONS})
else()
  set(exceptions ${default_exceptions})
endif()

# The line of `text` (a whole line of `file`) in that file, for the report.
function(line_of file text out)
  file(READ ${root}/${file} content)
  string(FIND "${content}" "${text}" pos)
  string(SUBSTRING "${content}" 0 ${pos} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${root} ${SRC}/*.cpp ${SRC}/*.h)
list(SORT files)
set(findings)
set(used)
foreach(file ${files})
  if(NOT file MATCHES "^src/([^/]+)/")
    list(APPEND findings "${file}: not in a layer's folder")
    continue()
  endif()
  set(from ${CMAKE_MATCH_1})
  if(NOT DEFINED layer_of_${from})
    list(APPEND findings "${file}: folder src/${from} has no layer in cmake/check_layers.cmake")
    continue()
  endif()
  set(from_layer ${layer_of_${from}})
  list(GET layer_names ${from_layer} from_name)

  file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z][^>]*)>")
      if(from STREQUAL "ui")
        continue()
      endif()
      set(what "includes <${CMAKE_MATCH_1}>")
      set(why "a Qt header outside src/ui")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      # Quoted or not: src/ is on every include path, so <vob/pack.h> reaches the same file.
      set(header ${CMAKE_MATCH_1})
      if(header MATCHES "(^|/)\\.\\./")
        set(why "a path up out of its folder, name the header from src/")
      elseif(header MATCHES "^([^/]+)/")
        set(to ${CMAKE_MATCH_1})
        # A folder outside the table (or the same folder) is none of this check's business.
        if(to STREQUAL from OR NOT DEFINED layer_of_${to})
          continue()
        endif()
        set(to_layer ${layer_of_${to}})
        list(GET layer_names ${to_layer} to_name)
        if(to_layer GREATER from_layer)
          set(why "layer ${to_name} above layer ${from_name}")
        elseif(to_layer EQUAL from_layer AND NOT to IN_LIST may_include_${from})
          set(why "${to} is not among the folders ${from} may include in layer ${from_name}")
        else()
          continue()
        endif()
        set(key "${file} > ${header}")
        if(key IN_LIST exceptions)
          list(APPEND used "${key}")
          continue()
        endif()
      else()
        continue()
      endif()
      set(what "includes ${header}")
    else()
      continue()
    endif()
    line_of(${file} "${line}" n)
    list(APPEND findings "${file}:${n}: ${what} (${why})")
  endforeach()
endforeach()

foreach(e ${exceptions})
  if(NOT e IN_LIST used)
    list(APPEND findings
      "cmake/check_layers.cmake: the exception \"${e}\" no longer occurs, delete it")
  endif()
endforeach()

if(findings)
  foreach(f ${findings})
    message(NOTICE "${f}")
  endforeach()
  list(LENGTH findings n)
  message(FATAL_ERROR "layering check: ${n} finding(s)")
endif()
