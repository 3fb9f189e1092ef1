# The source lists of the headless core, one per layer, shared by the main build and the
# fuzz project (fuzz/CMakeLists.txt). Each layer is the *.cpp files of its folders, globbed
# so that a file added to a folder, or moved from one folder to another, joins its layer
# without touching this file.
#
# Layers, lowest first (cmake/check_layers.cmake checks on every build that no include
# runs upward, and which folders of one layer may include each other):
#   platform  src/platform, src/text
#   project   src/project
#   formats   src/audio, src/vob, src/ifo, src/subtitle, src/extract, src/verify
#   app       src/app, src/app/models
# Above them the front ends, src/cli (`brisalto`) and src/ui (`brisalto-gui`).
#
# Sets BRISALTO_LAYERS, BRISALTO_LAYER_DIRS_<layer>, BRISALTO_SOURCES_<layer>,
# BRISALTO_CORE_SOURCES (all layers), BRISALTO_CLI_SOURCES and
# BRISALTO_TEST_SUPPORT_SOURCES (tests/support/*.cpp).

get_filename_component(BRISALTO_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(BRISALTO_LAYERS platform project formats app)
set(BRISALTO_LAYER_DIRS_platform platform text)
set(BRISALTO_LAYER_DIRS_project project)
set(BRISALTO_LAYER_DIRS_formats audio vob ifo subtitle extract verify)
set(BRISALTO_LAYER_DIRS_app app app/models)

set(BRISALTO_CORE_SOURCES)
foreach(layer ${BRISALTO_LAYERS})
  set(BRISALTO_SOURCES_${layer})
  foreach(dir ${BRISALTO_LAYER_DIRS_${layer}})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${BRISALTO_SOURCE_ROOT}/src/${dir}/*.cpp)
    list(APPEND BRISALTO_SOURCES_${layer} ${dir_sources})
  endforeach()
  list(APPEND BRISALTO_CORE_SOURCES ${BRISALTO_SOURCES_${layer}})
endforeach()

file(GLOB BRISALTO_CLI_SOURCES CONFIGURE_DEPENDS ${BRISALTO_SOURCE_ROOT}/src/cli/*.cpp)
file(GLOB BRISALTO_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS
  ${BRISALTO_SOURCE_ROOT}/tests/support/*.cpp)
