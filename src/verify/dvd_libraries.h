// libdvdread and libdvdnav, mapped on first use: only a verification opens them, so the
// program starts (and authors) on a machine that has neither.
#pragma once

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "platform/shared_library.h"

namespace brisalto::verify {

#define BRISALTO_DVDREAD_FUNCTIONS(X) \
  X(DVDOpen2)                         \
  X(DVDClose)                         \
  X(DVDOpenFile)                      \
  X(DVDCloseFile)                     \
  X(DVDFileSize)                      \
  X(DVDFileSeek)                      \
  X(DVDReadBytes)                     \
  X(DVDReadBlocks)                    \
  X(ifoOpen)                          \
  X(ifoClose)

#define BRISALTO_DVDNAV_FUNCTIONS(X) \
  X(dvdnav_open2)                    \
  X(dvdnav_close)                    \
  X(dvdnav_get_next_block)           \
  X(dvdnav_still_skip)               \
  X(dvdnav_wait_skip)                \
  X(dvdnav_current_title_info)       \
  X(dvdnav_title_play)               \
  X(dvdnav_menu_call)                \
  X(dvdnav_err_to_string)            \
  X(dvdnav_is_domain_vts)            \
  X(dvdnav_is_domain_vmgm)           \
  X(dvdnav_get_current_nav_pci)      \
  X(dvdnav_button_select)            \
  X(dvdnav_button_activate)

// The functions a verification calls, bound all or none.
class DvdLibraries {
 public:
  DvdLibraries();
  DvdLibraries(const DvdLibraries&) = delete;
  DvdLibraries& operator=(const DvdLibraries&) = delete;

  bool ok() const { return loaded_; }
  // The soname that could not be mapped (or lacked a function); empty when ok().
  const std::string& missing() const { return missing_; }

  BRISALTO_LIBRARY_FUNCTIONS(Read, BRISALTO_DVDREAD_FUNCTIONS);
  BRISALTO_LIBRARY_FUNCTIONS(Nav, BRISALTO_DVDNAV_FUNCTIONS);
  const Read& read() const { return read_; }
  const Nav& nav() const { return nav_; }

 private:
  platform::SharedLibrary dvdread_;
  platform::SharedLibrary dvdnav_;
  Read read_;
  Nav nav_;
  bool loaded_ = false;
  std::string missing_;
};

constexpr char kDvdreadSoname[] = "libdvdread.so.8";
constexpr char kDvdnavSoname[] = "libdvdnav.so.4";

}  // namespace brisalto::verify
