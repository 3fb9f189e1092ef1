/*
 * Binds both libraries as one unit: if either fails, both function tables are cleared, and
 * missing_ names libdvdread first when both fail.
 */
#include "verify/dvd_libraries.h"

namespace brisalto::verify {

DvdLibraries::DvdLibraries() : dvdread_(kDvdreadSoname), dvdnav_(kDvdnavSoname) {
  const bool read_ok = dvdread_.ok() && read_.BindAll(dvdread_);
  const bool nav_ok = dvdnav_.ok() && nav_.BindAll(dvdnav_);
  loaded_ = read_ok && nav_ok;
  if (!read_ok)
    missing_ = kDvdreadSoname;
  else if (!nav_ok)
    missing_ = kDvdnavSoname;
  if (!loaded_) {
    read_ = {};
    nav_ = {};
  }
}

}  // namespace brisalto::verify
