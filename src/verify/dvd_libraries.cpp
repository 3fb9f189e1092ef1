#include "verify/dvd_libraries.h"

namespace brisalto::verify {

DvdLibraries::DvdLibraries() : dvdread_(kDvdreadSoname), dvdnav_(kDvdnavSoname) {
  bool read_ok = dvdread_.ok();
#define BRISALTO_BIND(name) read_ok = read_ok && dvdread_.Bind(read_.name, #name);
  BRISALTO_DVDREAD_FUNCTIONS(BRISALTO_BIND)
#undef BRISALTO_BIND
  bool nav_ok = dvdnav_.ok();
#define BRISALTO_BIND(name) nav_ok = nav_ok && dvdnav_.Bind(nav_.name, #name);
  BRISALTO_DVDNAV_FUNCTIONS(BRISALTO_BIND)
#undef BRISALTO_BIND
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
