# `make package`: a Debian package of what `cmake --install` installs (both programs, the
# desktop entry, icons, AppStream file, manual pages, completion and help), made by CPack.
# Its Depends come from the shared libraries the programs link, plus the libraries the
# core loads on first use (platform/shared_library.h), which dpkg-shlibdeps cannot see.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisalto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brisalto developers <brisalto@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "author audio-only DVD-Video volumes from WAVE files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Brisalto arranges 16-bit stereo WAVE files (44.1 or 48 kHz) into titles and\n"
  "chapters and writes a VIDEO_TS folder that plays on DVD players: linear PCM\n"
  "audio over a still picture or the picture of a template VOB file, optional\n"
  "subtitles from caption files and the chosen play mode. It also extracts the\n"
  "linear PCM audio of DVD-Video VOB and DVD-VR VRO files back into WAVE files.\n"
  "\n"
  "This package holds the command line brisalto and the window brisalto-gui.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/brisalto/brisalto")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Captions of joined and right-to-left scripts map HarfBuzz and FriBidi; verify maps
# libdvdread and libdvdnav, the cover pictures FFmpeg's libraries (the sonames
# of the headers built with), track names TagLib's C binding; iso and burn run genisoimage
# and xorriso when present.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsndfile1, libsoxr0, libfontconfig1, libfreetype6, libharfbuzz0b, libfribidi0, "
  "libdvdread8, libdvdnav4, "
  "libavcodec59, libavformat59, libswscale6, libavutil57, libtagc0")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "genisoimage, xorriso")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_prebuild.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
