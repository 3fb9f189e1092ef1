# The desktop side of Brisalto: the files the program carries inside itself (README.HTM
# with its pictures, LOGO.BMP), the start-up picture's generator, the desktop entry, the
# AppStream metainfo, the icons, their install rules and their validators.
#
# brisalto_bundled: a library defining app::BundledFiles() and app::FindBundledFile() over
# the bytes of src/resources/README.HTM, src/resources/help/*.png and
# src/resources/LOGO.BMP, generated at build time by tools/embed_files.cpp; the GUI links
# it and writes the files into the program folder when they are missing there.

set(BRISALTO_RESOURCES ${CMAKE_SOURCE_DIR}/src/resources)
file(GLOB BRISALTO_HELP_IMAGES CONFIGURE_DEPENDS ${BRISALTO_RESOURCES}/help/*.png)
list(SORT BRISALTO_HELP_IMAGES)

add_executable(brisalto_embed_files ${CMAKE_SOURCE_DIR}/tools/embed_files.cpp)
target_compile_options(brisalto_embed_files PRIVATE ${BRISALTO_WARNINGS})

set(bundled_args README.HTM=${BRISALTO_RESOURCES}/README.HTM)
foreach(image ${BRISALTO_HELP_IMAGES})
  get_filename_component(name ${image} NAME)
  list(APPEND bundled_args help/${name}=${image})
endforeach()
list(APPEND bundled_args LOGO.BMP=${BRISALTO_RESOURCES}/LOGO.BMP)

set(bundled_cpp ${CMAKE_BINARY_DIR}/generated/bundled_files.cpp)
add_custom_command(OUTPUT ${bundled_cpp}
  COMMAND brisalto_embed_files ${bundled_cpp} ${bundled_args}
  DEPENDS brisalto_embed_files ${BRISALTO_RESOURCES}/README.HTM ${BRISALTO_HELP_IMAGES}
    ${BRISALTO_RESOURCES}/LOGO.BMP
  COMMENT "Bundling README.HTM, its pictures and LOGO.BMP"
  VERBATIM)
add_library(brisalto_bundled STATIC ${bundled_cpp})
target_link_libraries(brisalto_bundled PUBLIC brisalto_app)
if(TARGET brisalto_ui)
  target_link_libraries(brisalto_ui PUBLIC brisalto_bundled)
endif()

# LOGO.BMP is drawn by tools/make_logo.cpp (FreeType, fontconfig) and committed, so the
# picture does not change with the fonts of the machine that builds it. `cmake --build
# build --target logo` draws it again into src/resources/ (and a PPM beside it in the
# build folder, to look at). The tool itself is built always, so that it keeps compiling.
add_executable(brisalto_make_logo ${CMAKE_SOURCE_DIR}/tools/make_logo.cpp)
target_compile_options(brisalto_make_logo PRIVATE ${BRISALTO_WARNINGS})
target_link_libraries(brisalto_make_logo PRIVATE PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
add_custom_target(logo
  COMMAND brisalto_make_logo ${BRISALTO_RESOURCES}/LOGO.BMP ${CMAKE_BINARY_DIR}/LOGO.ppm
  COMMENT "Drawing src/resources/LOGO.BMP"
  VERBATIM)

# Installation: the help document and the logo under share/brisalto (the program writes
# its own copies into the program folder), and with the GUI its desktop entry, metainfo
# and icons under the freedesktop.org places.
set(BRISALTO_DATADIR ${CMAKE_INSTALL_DATADIR}/brisalto)
install(FILES ${BRISALTO_RESOURCES}/README.HTM ${BRISALTO_RESOURCES}/LOGO.BMP
  DESTINATION ${BRISALTO_DATADIR})
install(FILES ${BRISALTO_HELP_IMAGES} DESTINATION ${BRISALTO_DATADIR}/help)
if(BRISALTO_GUI)
  install(FILES ${CMAKE_SOURCE_DIR}/data/brisalto-gui.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/data/io.github.brisalto.Brisalto.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/brisalto.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/brisalto.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Tests: the validators of the desktop entry and the metainfo (desktop-file-utils and
# appstream, from scripts/install-deps), the bundling code with the bundled files, and
# `make install` with DESTDIR and PREFIX.
function(brisalto_validator name program)
  find_program(${name}_PROGRAM ${program})
  if(${name}_PROGRAM)
    add_test(NAME ${name} COMMAND ${${name}_PROGRAM} ${ARGN})
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo
      "${program} not found: run scripts/install-deps")
    set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()
brisalto_validator(DesktopFileValid desktop-file-validate
  ${CMAKE_SOURCE_DIR}/data/brisalto-gui.desktop)
brisalto_validator(AppStreamValid appstreamcli validate --no-net
  ${CMAKE_SOURCE_DIR}/data/io.github.brisalto.Brisalto.metainfo.xml)

find_package(GTest REQUIRED)
include(GoogleTest)
file(GLOB desktop_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/desktop/*.cpp)
add_executable(test_desktop ${desktop_test_sources})
target_compile_options(test_desktop PRIVATE ${BRISALTO_WARNINGS})
target_link_libraries(test_desktop PRIVATE brisalto_bundled brisalto_test_support GTest::gtest
  GTest::gtest_main)
target_compile_definitions(test_desktop PRIVATE BRISALTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(test_desktop DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

# The generator still writes the layout of the committed logo (the header bytes; the colours
# depend on the fonts installed).
add_test(NAME LogoGenerator COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:brisalto_make_logo>
  -DOUT=${CMAKE_BINARY_DIR}/tests/LOGO-generated.BMP -DCOMMITTED=${BRISALTO_RESOURCES}/LOGO.BMP
  -P ${CMAKE_SOURCE_DIR}/tests/desktop/logo_generator_test.cmake)
set_tests_properties(LogoGenerator PROPERTIES LABELS unit)

find_program(BRISALTO_MAKE make)
add_test(NAME InstallDesktop COMMAND ${CMAKE_COMMAND} -DMAKE=${BRISALTO_MAKE}
  -DSOURCE=${CMAKE_SOURCE_DIR} -DBUILD=${CMAKE_BINARY_DIR} -DGUI=${BRISALTO_GUI}
  -DSTAGE=${CMAKE_BINARY_DIR}/tests/desktop-install-stage
  -P ${CMAKE_SOURCE_DIR}/tests/desktop/install_desktop_test.cmake)
set_tests_properties(InstallDesktop PROPERTIES LABELS integration RESOURCE_LOCK install)
