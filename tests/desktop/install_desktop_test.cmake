# `make install DESTDIR=… PREFIX=/usr` from the source folder, with the build already made
# (make -o build: the install recipe alone, not the deps and build steps it names first),
# then every desktop file is looked for at its place under the staging root, and the
# installed desktop entry is checked once more by desktop-file-validate.
#   cmake -DMAKE=make -DSOURCE=<src> -DBUILD=<build> -DGUI=ON|OFF -DSTAGE=<scratch>
#         -P install_desktop_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${MAKE} -s -C ${SOURCE} -o build -o deps install
    BUILD=${BUILD} DESTDIR=${STAGE} PREFIX=/usr
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make install failed: ${rc}\n${out}\n${err}")
endif()

set(root ${STAGE}/usr)
set(expected bin/brisalto share/brisalto/README.HTM share/brisalto/LOGO.BMP)
# Every picture the help document shows is installed beside it.
file(READ ${SOURCE}/src/resources/README.HTM help)
string(REGEX MATCHALL "src=\"help/[^\"]+\"" images "${help}")
foreach(image ${images})
  string(REGEX REPLACE "^src=\"(.*)\"$" "\\1" image "${image}")
  list(APPEND expected share/brisalto/${image})
endforeach()
if(GUI)
  list(APPEND expected bin/brisalto-gui share/applications/brisalto-gui.desktop
    share/metainfo/io.github.brisalto.Brisalto.metainfo.xml
    share/icons/hicolor/scalable/apps/brisalto.svg)
  foreach(size 16 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/brisalto.png)
  endforeach()
endif()
list(REMOVE_DUPLICATES expected)
foreach(f ${expected})
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not installed: /usr/${f}")
  endif()
endforeach()

foreach(f README.HTM LOGO.BMP)
  file(SHA256 ${SOURCE}/src/resources/${f} want)
  file(SHA256 ${root}/share/brisalto/${f} got)
  if(NOT want STREQUAL got)
    message(FATAL_ERROR "installed ${f} differs from src/resources/${f}")
  endif()
endforeach()

if(GUI)
  # The entry starts the installed program by name and names the installed icon.
  file(READ ${root}/share/applications/brisalto-gui.desktop entry)
  if(NOT entry MATCHES "\nExec=brisalto-gui %F\n" OR NOT entry MATCHES "\nIcon=brisalto\n")
    message(FATAL_ERROR "installed desktop entry: Exec or Icon line not as installed")
  endif()
  # An authoring program is no handler of audio files or folders: claiming them made the
  # desktop's opener (the default player) start the program on a track, and every folder
  # opened through it. Files still reach it dropped on the launcher (%F).
  if(entry MATCHES "MimeType=")
    message(FATAL_ERROR "installed desktop entry claims media types: it must claim none")
  endif()
  find_program(validate desktop-file-validate)
  if(validate)
    execute_process(COMMAND ${validate} ${root}/share/applications/brisalto-gui.desktop
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "installed desktop entry does not validate")
    endif()
  endif()
endif()
