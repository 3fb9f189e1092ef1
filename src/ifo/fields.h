// The field offsets and fixed sizes of the tables of the information files VIDEO_TS.IFO and
// VTS_tt_0.IFO, named after the DVD tables. Each namespace is one table, or one entry of a
// table, with its offsets from that table's or entry's own start; a table's header size is
// where its entries begin. The writers and the extraction's reader take every offset from
// here; what a table's size comes to is what its builder writes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisalto::ifo {

constexpr size_t kSectorSize = 2048;

// Sectors an area of `bytes` takes once padded to whole sectors.
inline uint32_t SectorsFor(size_t bytes) {
  return static_cast<uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
}

// ---- The video manager (VIDEO_TS.IFO) ----

// VMGI_MAT. It fills sector 0, the first-play PGC included.
namespace vmgi {
constexpr size_t kIdentifier = 0x000;  // "DVDVIDEO-VMG"
constexpr size_t kIdentifierSize = 12;
constexpr size_t kLastSectorOfVmg = 0x00C;
constexpr size_t kLastSectorOfIfo = 0x01C;
constexpr size_t kVersion = 0x020;
constexpr size_t kCategory = 0x022;  // the region mask is its second byte, 0x023
constexpr size_t kRegionMask = 0x023;
constexpr size_t kNrOfVolumes = 0x026;
constexpr size_t kVolumeNumber = 0x028;
constexpr size_t kSide = 0x02A;
constexpr size_t kNrOfTitleSets = 0x03E;
constexpr size_t kProviderId = 0x040;
constexpr size_t kMatEndAddress = 0x080;  // the last byte of the MAT and first-play PGC
constexpr size_t kFirstPlayPgc = 0x084;
constexpr size_t kMenuVobsSector = 0x0C0;
constexpr size_t kTtSrptSector = 0x0C4;
constexpr size_t kMenuPgciUtSector = 0x0C8;
constexpr size_t kParentalSector = 0x0CC;
constexpr size_t kVtsAtrtSector = 0x0D0;
constexpr size_t kMenuCAdtSector = 0x0D8;
constexpr size_t kMenuVobuAdmapSector = 0x0DC;
constexpr size_t kMenuVideoAttr = 0x100;
constexpr size_t kNrOfMenuAudioStreams = 0x102;
constexpr size_t kMenuAudioAttr0 = 0x104;
constexpr size_t kNrOfMenuSubpStreams = 0x154;
constexpr size_t kFirstPlayPgcStart = 0x400;
}  // namespace vmgi

// TT_SRPT, the title table: one title_info entry per title.
namespace tt_srpt {
constexpr size_t kNrOfTitles = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kHeaderSize = 8;
}  // namespace tt_srpt

namespace title_info {
constexpr size_t kPlaybackType = 0;
constexpr size_t kNrOfAngles = 1;
constexpr size_t kNrOfChapters = 2;
constexpr size_t kParentalMask = 4;
constexpr size_t kTitleSetNumber = 6;
constexpr size_t kTitleInTitleSet = 7;
constexpr size_t kTitleSetSector = 8;
constexpr size_t kSize = 12;
// One sequential PGC; jump, link and call commands in pre/post commands and the title.
constexpr uint8_t kOneSequentialPgc = 0x14;
}  // namespace title_info

// VMGM_PGCI_UT, the menu PGC unit table: a search entry (pgci_lu) per language unit,
// then the units, each laid out as a PGCIT.
namespace pgci_ut {
constexpr size_t kNrOfLanguageUnits = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kHeaderSize = 8;
}  // namespace pgci_ut

namespace pgci_lu {
constexpr size_t kLanguageCode = 0;
constexpr size_t kLanguageExtension = 2;
constexpr size_t kMenuExistence = 3;
constexpr size_t kUnitStart = 4;  // from the start of the PGCI_UT
constexpr size_t kSize = 8;
constexpr uint8_t kTitleMenu = 0x80;  // in kMenuExistence
constexpr uint8_t kRootMenu = 0x80;   // the same bit in a title set's unit
}  // namespace pgci_lu

// VTS_ATRT, the title-set attribute table: the offsets of the records, then the records.
namespace vts_atrt {
constexpr size_t kNrOfTitleSets = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kHeaderSize = 8;
constexpr size_t kOffsetSize = 4;  // from the start of the VTS_ATRT
}  // namespace vts_atrt

// ---- A title set (VTS_tt_0.IFO) ----

// VTSI_MAT. It fills sector 0.
namespace vtsi {
constexpr size_t kIdentifier = 0x000;  // "DVDVIDEO-VTS"
constexpr size_t kIdentifierSize = 12;
constexpr size_t kLastSectorOfVts = 0x00C;
constexpr size_t kLastSectorOfIfo = 0x01C;
constexpr size_t kVersion = 0x020;
constexpr size_t kMatEndAddress = 0x080;
constexpr size_t kMenuVobsSector = 0x0C0;
constexpr size_t kTitleVobsSector = 0x0C4;
constexpr size_t kPttSrptSector = 0x0C8;
constexpr size_t kPgcitSector = 0x0CC;
constexpr size_t kMenuPgciUtSector = 0x0D0;
constexpr size_t kTmaptiSector = 0x0D4;
constexpr size_t kMenuCAdtSector = 0x0D8;
constexpr size_t kMenuVobuAdmapSector = 0x0DC;
constexpr size_t kCAdtSector = 0x0E0;
constexpr size_t kVobuAdmapSector = 0x0E4;
constexpr size_t kMenuVideoAttr = 0x100;
constexpr size_t kVideoAttr = 0x200;
constexpr size_t kNrOfAudioStreams = 0x202;
constexpr size_t kAudioAttr0 = 0x204;
constexpr size_t kAudioAttrSize = 8;
constexpr size_t kNrOfMenuSubpStreams = 0x154;
constexpr size_t kNrOfSubpStreams = 0x254;
constexpr size_t kSubpAttr0 = 0x256;
constexpr size_t kSubpAttrSize = 6;
// The bytes VIDEO_TS.IFO copies into its title-set attribute table.
constexpr size_t kAttributesStart = 0x100;
constexpr size_t kAttributesSize = 768;
}  // namespace vtsi

// A record of the VTS_ATRT: the attribute bytes of one title set.
namespace vts_attributes {
constexpr size_t kEndAddress = 0;
constexpr size_t kCategory = 4;
constexpr size_t kAttributes = 8;
constexpr size_t kSize = kAttributes + vtsi::kAttributesSize;
}  // namespace vts_attributes

// VTS_PTT_SRPT, the chapter table: an offset per title, then each title's ptt_info entries.
namespace ptt_srpt {
constexpr size_t kNrOfTitles = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kHeaderSize = 8;
constexpr size_t kOffsetSize = 4;  // from the start of the VTS_PTT_SRPT
}  // namespace ptt_srpt

namespace ptt_info {
constexpr size_t kPgcNumber = 0;
constexpr size_t kProgramNumber = 2;
constexpr size_t kSize = 4;
}  // namespace ptt_info

// VTS_TMAPTI, the time map table: an offset per map, then the maps.
namespace tmapti {
constexpr size_t kNrOfMaps = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kHeaderSize = 8;
constexpr size_t kOffsetSize = 4;  // from the start of the VTS_TMAPTI
}  // namespace tmapti

namespace vts_tmap {
constexpr size_t kTimeUnit = 0;  // seconds
constexpr size_t kNrOfEntries = 2;
constexpr size_t kHeaderSize = 4;
constexpr size_t kEntrySize = 4;
}  // namespace vts_tmap

// ---- Tables of both files ----

// VTS_PGCIT, and each language unit of a PGCI_UT: a search entry (pgci_srp) per PGC, then
// the PGCs.
namespace pgcit {
constexpr size_t kNrOfPgcs = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kHeaderSize = 8;
}  // namespace pgcit

namespace pgci_srp {
constexpr size_t kCategory = 0;
constexpr size_t kPgcStart = 4;  // from the start of the PGCIT
constexpr size_t kSize = 8;
// The category's first byte: an entry PGC, and in a title set the title it belongs to, in
// a menu unit the kind of menu.
constexpr uint8_t kEntryOfTitle1 = 0x81;
constexpr uint8_t kEntryTitleMenu = 0x82;
constexpr uint8_t kEntryRootMenu = 0x83;
}  // namespace pgci_srp

// A program chain (PGC): this fixed part, then the command table, the program map, the
// cell playback table and the cell position table wherever its offsets say.
namespace pgc {
constexpr size_t kNrOfPrograms = 0x02;
constexpr size_t kNrOfCells = 0x03;
constexpr size_t kPlaybackTime = 0x04;
constexpr size_t kProhibitedOps = 0x08;
constexpr size_t kAudioControl = 0x0C;  // 8 streams
constexpr size_t kAudioControlSize = 2;
constexpr size_t kSubpictureControl = 0x1C;  // 32 streams
constexpr size_t kSubpictureControlSize = 4;
constexpr size_t kGoUpPgc = 0xA0;  // the PGC the return key links to (0: none)
constexpr size_t kPalette = 0xA4;  // 16 entries of 0, Y, Cr, Cb
constexpr size_t kPaletteEntries = 16;
constexpr size_t kPaletteEntrySize = 4;
constexpr size_t kCommandTableOffset = 0xE4;
constexpr size_t kProgramMapOffset = 0xE6;
constexpr size_t kCellPlaybackOffset = 0xE8;
constexpr size_t kCellPositionOffset = 0xEA;
constexpr size_t kHeaderSize = 0xEC;
// The program map has one byte per program, the number of its entry cell, padded to an
// even length.
constexpr size_t kProgramMapAlignment = 2;
}  // namespace pgc

// A PGC's command table: its counts, then the pre-, post- and cell commands.
namespace cmdt {
constexpr size_t kNrOfPre = 0;
constexpr size_t kNrOfPost = 2;
constexpr size_t kNrOfCell = 4;
constexpr size_t kEndAddress = 6;
constexpr size_t kHeaderSize = 8;
constexpr size_t kCommandSize = 8;
}  // namespace cmdt

// A cell's entry in a PGC's cell playback table.
namespace cell_playback {
constexpr size_t kCategory = 0;
constexpr size_t kStillTime = 2;  // 0xFF: held until the viewer goes on
constexpr size_t kPlaybackTime = 4;
constexpr size_t kFirstVobuStart = 8;
constexpr size_t kFirstIluEnd = 12;
constexpr size_t kLastVobuStart = 16;
constexpr size_t kLastVobuEnd = 20;
constexpr size_t kSize = 24;
constexpr uint8_t kEndlessStill = 0xFF;
}  // namespace cell_playback

// Cell categories (cell_playback::kCategory).
constexpr uint8_t kCellStcDiscontinuity = 0x02;
constexpr uint8_t kCellSeamless = 0x08;
constexpr uint8_t kCellSeamlessStcDiscontinuity = 0x0A;

// A cell's entry in a PGC's cell position table.
namespace cell_position {
constexpr size_t kVobId = 0;
constexpr size_t kCellId = 2;  // 2 bytes, the id in the low one
constexpr size_t kSize = 4;
}  // namespace cell_position

// The cell address table (VTS_C_ADT, VMGM_C_ADT): one cell_address entry per cell of the
// VOB files.
namespace c_adt {
constexpr size_t kNrOfVobIds = 0;
constexpr size_t kEndAddress = 4;
constexpr size_t kHeaderSize = 8;
}  // namespace c_adt

namespace cell_address {
constexpr size_t kVobId = 0;
constexpr size_t kCellId = 2;
constexpr size_t kStartSector = 4;
constexpr size_t kLastSector = 8;
constexpr size_t kSize = 12;
}  // namespace cell_address

// The VOBU address map (VTS_VOBU_ADMAP, VMGM_VOBU_ADMAP): the start sector of every VOBU.
namespace vobu_admap {
constexpr size_t kEndAddress = 0;
constexpr size_t kHeaderSize = 4;
constexpr size_t kEntrySize = 4;
}  // namespace vobu_admap

}  // namespace brisalto::ifo
