// A built volume, judged as players see it: opened through libdvdread (the IFO and BUP of
// every title set, the cells and the NAV packs of every chapter, the LPCM it carries) and
// walked through libdvdnav (from first play, the way a desktop player opens a disc, and
// each title from its start to what follows it).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "verify/dvd_libraries.h"

namespace brisalto::verify {

// What the settings that built the volume promise.
struct Expectation {
  int play_mode = 0;  // DC_TitleSeries: 0 next, 1 endless, 2 stop, 3 repeat
  bool autoplay = true;
  // A disc menu: the disc opens at the title menu, and where playback would stop it
  // returns there; the menus' buttons are walked.
  bool menu = false;
};

// What a walk came to after a title: 0 playback stopped, n > 0 title n started (the same
// title: it loops), kNeverEnds the walk read on without either, kWalkFailed libdvdnav
// gave up.
constexpr int kNeverEnds = -1;
constexpr int kWalkFailed = -2;
// The walk waits at the title menu's buttons.
constexpr int kTitleMenu = -3;

// What follows title `title` of `titles` in `play_mode`; with a disc menu the title menu
// where playback would stop.
int PromisedFollower(int play_mode, int title, int titles, bool menu = false);

// Where a button leads, as one number: title t at chapter k is t × 1000 + k; page p
// (from 1) of the title menu −(1000 + p), of title t's chapter menu −(100000 + t × 1000 +
// p); 0 a stop, kNeverEnds and kWalkFailed as for a walk.
constexpr int ChapterPlace(int title, int chapter) { return title * 1000 + chapter; }
constexpr int MenuPagePlace(int title, int page) {
  return title == 0 ? -(1000 + page) : -(100000 + title * 1000 + page);
}

// The entries a menu page holds, and its pages: six entries to a page.
constexpr int kMenuEntriesPerPage = 6;

enum class Fault {
  CannotOpen,        // libdvdread does not open the volume (text: its last message)
  IfoUnreadable,     // a = title set (0: the video manager)
  BupDiffers,        // a = title set (0: the video manager), b = first differing byte
  BupUnreadable,     // a = title set
  NoTitles,          // the title table lists none
  CellOutsideVobs,   // a = cell, b = its last sector, c = sectors in the title's VOBs
  CellMisordered,    // a = cell: its sectors run backwards or its last VOBU lies outside it
  NavMissing,        // a = cell, b = the sector where a VOBU's NAV pack should be
  NavOwnSector,      // a = cell, b = sector, c = the sector its PCI or DSI names
  NavVobuEnd,        // a = cell, b = sector, c = the VOBU's last sector it states
  NavNextVobu,       // a = cell, b = sector, c = the next-VOBU link it holds
  LastVobuStart,     // a = cell, b = the cell's last VOBU start, c = the one its NAV packs lead to
  ReadError,         // a = sector the VOBs could not be read at
  InputsDiffer,      // a = chapters of the volume, b = tracks given (or the title's)
  AudioDiffers,      // a = chapter, b = sample frame
  AudioShort,        // a = chapter, b = frames on the volume, c = frames of the source
  AudioTail,         // a = chapter, b = frames after the source, c = first nonzero one (or −1)
  SourceUnreadable,  // a = chapter, text = the source's path
  FirstPlay,         // a = title first play starts (0: none), b = the one promised
  PlayerOpen,        // a = title played after title 1 and the title menu, b = 1
  CellOrder,         // a = cell entered, b = the cell expected there (0: none more)
  Follower,          // a = what followed (see kNeverEnds), b = what the play mode promises
  MenuButtons,       // a = page, b = buttons there, c = the buttons its entries and row make
  MenuButton,        // a = page, b = button, c = where it led (MenuPagePlace …), text: the
                     // place its label names, as a number
  NavError,          // text = libdvdnav's message
  Cancelled,
};

struct Finding {
  Fault fault = Fault::CannotOpen;
  int64_t a = 0, b = 0, c = 0;
  std::string text;
};

struct TitleCheck {
  int title = 0;
  int chapters = 0;
  int cells = 0;
  double seconds = 0;  // the PGC's playback time
  int follower = kNeverEnds;
  int promised = 0;
  std::vector<Finding> findings;
};

// One menu walked button by button: the title menu (title 0) or a title's chapter menu.
struct MenuCheck {
  int title = 0;
  int pages = 0;
  int buttons = 0;  // over all its pages
  std::vector<Finding> findings;
};

struct VolumeCheck {
  std::string missing_library;  // a library that could not be mapped: nothing was checked
  int titles_listed = 0;
  bool walked = false;            // libdvdnav played the volume (first_play, player_open)
  bool audio_judged = false;      // the judge took the volume\'s chapters
  int first_play = kNeverEnds;    // the title first play starts (0: none)
  int player_open = kNeverEnds;   // the title the desktop player's opening plays first
  std::vector<Finding> findings;  // about the whole volume
  std::vector<TitleCheck> titles;
  std::vector<MenuCheck> menus;  // with a disc menu
  bool ok() const;
};

// The LPCM of every chapter, handed over in WAVE byte order as it is read, for the
// comparison with the sources. Chapters come in volume order, each with its title.
class AudioJudge {
 public:
  virtual ~AudioJudge() = default;
  // The structure of the volume: chapters per title. False (with its finding) when the
  // sources do not fit it; nothing more is handed over then.
  virtual bool Accept(const std::vector<int>& chapters, std::vector<Finding>& findings) = 0;
  virtual void BeginChapter(int title, int chapter) = 0;
  virtual void Audio(const uint8_t* bytes, size_t count) = 0;
  // After the title's last chapter, with the most audio bytes one of its VOBUs carries.
  virtual void EndTitle(int title, size_t vobu_audio_bytes, std::vector<Finding>& findings) = 0;
};

// Checks the volume at `path` (a VIDEO_TS folder, its parent or an ISO image).
VolumeCheck CheckVolume(const DvdLibraries& libs, const std::string& path,
                        const Expectation& expect, AudioJudge* judge,
                        const std::atomic<int>& cancel);

}  // namespace brisalto::verify
