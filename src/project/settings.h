// The authoring settings: the build options that shape navigation data, subtitles and
// audio conversion. Stored values are kept as they are; every table lookup clamps.
#pragma once

#include <string>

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

  // CapBackColor kept within 0–15 where it is used.
  int BackColor() const { return CapBackColor < 0 ? 0 : (CapBackColor > 15 ? 15 : CapBackColor); }
};

// Row text of the subtitle background colour list for `row` (0–15).
std::string BackColorRowText(int row);

}  // namespace brisalto
