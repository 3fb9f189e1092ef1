# The layering check (cmake/check_layers.cmake) run on small trees of its own: what it must
# refuse, what it must let through, and its list of exceptions.
#   cmake -DWORK=<scratch folder> -P tests/cmake/check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_layers.cmake)
set(failures 0)

# A new tree: each argument is a file under src/ and its lines, as "path|line|line…".
function(tree)
  file(REMOVE_RECURSE ${WORK}/src)
  foreach(spec ${ARGN})
    string(REPLACE "|" ";" parts "${spec}")
    list(POP_FRONT parts path)
    string(REPLACE ";" "\n" text "${parts}")
    file(WRITE ${WORK}/src/${path} "${text}\n")
  endforeach()
endfunction()

# Runs the check with `exceptions`; it must exit with `rc` and print each of ARGN.
function(expect name rc exceptions)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/src "-DEXCEPTIONS=${exceptions}"
    -P ${check} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(ok TRUE)
  if(got EQUAL 0 AND NOT rc EQUAL 0 OR NOT got EQUAL 0 AND rc EQUAL 0)
    set(ok FALSE)
  endif()
  foreach(want ${ARGN})
    string(FIND "${out}" "${want}" at)
    if(at EQUAL -1)
      set(ok FALSE)
    endif()
  endforeach()
  if(NOT ok)
    message(NOTICE "FAILED ${name}: exit ${got}, wanted ${rc} and: ${ARGN}\n${out}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

tree("project/model.h|#pragma once|#include <vector>|#include \"vob/pack.h\""
     "project/settings.h|#include <audio/wave.h>" "vob/pack.h|#pragma once")
expect("upward include, quoted or not" 1 ""
  "src/project/model.h:3: includes vob/pack.h (layer formats above layer project)"
  "src/project/settings.h:1: includes audio/wave.h (layer formats above layer project)")

tree("cli/main.cpp|#include \"ui/window.h\"" "ui/window.h|#pragma once"
     "app/session.h|#include \"cli/cli.h\"" "cli/cli.h|")
expect("front ends and app above them" 1 ""
  "src/cli/main.cpp:1: includes ui/window.h (ui is not among the folders cli may include in layer front end)"
  "src/app/session.h:1: includes cli/cli.h (layer front end above layer app)")

tree("vob/mux.h|#include \"subtitle/packs.h\"" "subtitle/packs.h|#include \"vob/caption_source.h\""
     "vob/caption_source.h|" "ifo/pgc.h|#include \"vob/pack.h\"" "vob/pack.h|")
expect("edges within the formats layer" 1 ""
  "src/vob/mux.h:1: includes subtitle/packs.h (subtitle is not among the folders vob may include in layer formats)"
  "src/ifo/pgc.h:1: includes vob/pack.h (vob is not among the folders ifo may include in layer formats)")

tree("cli/main.cpp|#include \"app/session.h\"|#include \"platform/file.h\"|#include \"cli.h\""
     "app/session.h|#include \"extract/engine.h\"|#include \"project/project.h\""
     "extract/engine.h|#include \"audio/wave.h\"|#include \"vob/pack.h\"|#include \"ifo/fields.h\""
     "subtitle/packs.h|#include \"vob/caption_source.h\"|#include \"text/sjis.h\""
     "vob/mux.h|#include \"audio/wave.h\"" "platform/canvas.h|#include \"text/sjis.h\""
     "ui/window.cpp|#include <QWidget>|#include \"app/session.h\"|#include \"ui_window.h\"")
expect("downward and allowed includes pass" 0 "")

tree("app/session.cpp|#include <vector>|#include <QString>" "ui/main.cpp|#include <QApplication>")
expect("Qt outside src/ui" 1 "" "src/app/session.cpp:2: includes <QString> (a Qt header outside src/ui)")

tree("project/model.h|#include \"vob/pack.h\"")
expect("a listed exception passes" 0 "src/project/model.h > vob/pack.h")
expect("a listed exception that no longer occurs" 1
  "src/project/model.h > vob/pack.h;src/ifo/gone.h > vob/pack.h"
  "the exception \"src/ifo/gone.h > vob/pack.h\" no longer occurs")

tree("model/project.h|" "vob/pack.h|#include \"../platform/endian.h\"")
expect("folders without a layer and paths out of a folder" 1 ""
  "src/model/project.h: folder src/model has no layer"
  "src/vob/pack.h:1: includes ../platform/endian.h (a path up out of its folder, name the header from src/)")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the layering check failed")
endif()
