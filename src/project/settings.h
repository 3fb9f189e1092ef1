// The authoring settings: the build options that shape navigation data, subtitles and
// audio conversion. Stored values are kept as they are; every table lookup clamps.
#pragma once

#include <string>
#include <string_view>

#include "project/lpcm_format.h"
#include "text/language.h"

namespace brisalto {

struct AuthoringSettings {
  int DC_NoMenuMode = 1;
  int DC_TitleSeries = 0;  // 0 next title, 1 endless, 2 stop after each, 3 repeat in title
  int DC_FirstPlayPgc = 1;
  int DC_VtsAtr = 1;
  int DC_Region = 0;
  int DC_VobuPointer = 1;
  int DC_Aspect = 0;
  int DC_CellIdCnt = 2;  // 0 VOB first, 1 cell first, 2 automatic
  int RateConvType = 1;  // 0 TYPE-I, 1 TYPE-II
  int CaptionMode = 1;
  int CaptionInitOn = 1;
  int WinDvdMode = 0;
  int CapBackColor = 15;  // 0–15
  int SmpEnable = 0;
  std::string PlayerPath;

  // Options beside the stored integers, kept as one flag word (see settings_file.h).
  bool Import = false;   // convert inputs of other forms to a 16-bit 48 kHz stereo copy
  bool Gapless = false;  // the tracks of a title follow each other without added silence
  // Without a readable BRISALTO.EXT, the extension schedule is made in memory: tracks up
  // to 180 min 30 s with no side file.
  bool LongTracks = false;
  // Each track's own picture in place of the black still: an image named like the track,
  // the cover embedded in it, the folder's cover image, else black.
  bool Pictures = false;
  // A disc menu: a title menu listing the titles, a chapter menu per title listing its
  // tracks, both with buttons; a stop and the end of the disc return to the title menu.
  bool Menu = false;
  // With subtitles on, a track without caption pages of its own shows its number, title
  // and artist ("01. Title — Artist") for the first seconds.
  bool NowPlaying = false;
  // One image for every track of the run (never stored); empty: none.
  std::string PictureFile;
  // The LPCM format of every title of a build; 16-bit 48 kHz unless chosen otherwise.
  LpcmChoice Lpcm = LpcmChoice::L16_48;

  LpcmFormat Format() const { return LpcmFormat::Of(Lpcm); }
  // Inputs of other forms than 16-bit stereo WAVE are taken: with import on, and for
  // titles in another LPCM format, whose tracks are all read through libsndfile.
  bool TakesOtherForms() const { return Import || !Format().IsDefault(); }
  // The language code the title sets give their subpicture stream: two lower-case
  // letters of ISO 639-1, stored in the 2 bytes after the flag word (zeros: "ja").
  std::string SubtitleLang = "ja";
  // Lyrics files (.lrc, .srt) beside the tracks: their font, size and position ("bottom",
  // "middle", "top" or "X,Y"), for the run (not stored).
  std::string LyricsFont = "sans-serif";
  int LyricsSize = 36;
  std::string LyricsPosition = "bottom";

  // CapBackColor kept within 0–15 where it is used.
  int BackColor() const { return CapBackColor < 0 ? 0 : (CapBackColor > 15 ? 15 : CapBackColor); }
};

// True for a two-letter ISO 639-1 language code in lower case ("ja", "en", "ko").
bool IsLanguageCode(std::string_view code);

// Two readings of "subtitles" that agree for every value the settings dialog stores (0 or
// 1) and part only on other stored values, as a hand-made settings file may hold. They
// differ on purpose; do not fold one into the other.
//
// SubtitlesOn: subpictures are produced (the caption files are read, the title set
// declares a subpicture stream with its palette, and its PGC may switch the stream on).
// Only exactly CaptionMode 1 with the built-in picture (SmpEnable 0) produces them.
inline bool SubtitlesOn(const AuthoringSettings& s) {
  return s.CaptionMode == 1 && s.SmpEnable == 0;
}
// SubtitlesInUse: the video manager's first-play PGC clears GPRM15, the register the title
// sets' pre-commands test to switch the subtitles on in the first title entered. Clearing
// it costs nothing where no stream is declared (those pre-commands then only set it again),
// so the wider reading stands: any CaptionMode but 0, any SmpEnable but 1.
inline bool SubtitlesInUse(const AuthoringSettings& s) {
  return s.CaptionMode != 0 && s.SmpEnable != 1;
}

// Row text of the subtitle background colour list for `row` (0–15).
std::string BackColorRowText(int row, text::Language lang);

}  // namespace brisalto
