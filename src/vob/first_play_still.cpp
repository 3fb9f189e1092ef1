#include "vob/first_play_still.h"

#include <cstring>

#include "platform/endian.h"
#include "vob/still_picture.h"
#include "vob/vobu_sri.h"

namespace brisalto::vob {

namespace {

constexpr uint32_t kFrameTicks = 3003;  // one picture at 29.97 Hz

}  // namespace

std::array<Pack, kFirstPlayStillSectors> FirstPlayStillPacks() {
  std::array<Pack, kFirstPlayStillSectors> packs;
  const std::array<Pack, 3> picture = StillPicturePacks();
  for (size_t i = 0; i < picture.size(); ++i) packs[i + 1] = picture[i];

  // The title's first NAV pack as the start: SCR 0, the picture presented from kStillPts,
  // VOB 1 cell 1, cell time 0. Its VOBU here is the picture alone: one frame, ended by the
  // stream's sequence end, the reference picture in its last pack.
  Pack& nav = packs[0];
  nav = NavTemplateFirst();
  const uint32_t end = kStillPts + kFrameTicks;
  PutBe32(nav.data(), nav::kVobuSPtm, kStillPts);
  PutBe32(nav.data(), nav::kVobuEPtm, end);
  PutBe32(nav.data(), nav::kVobuSeEPtm, end);
  PutBe32(nav.data(), nav::kVobuEa, kFirstPlayStillSectors - 1);
  PutBe32(nav.data(), nav::kVobu1stRefEa, kFirstPlayStillSectors - 1);
  PutBe32(nav.data(), nav::kVobVSSPtm, kStillPts);
  PutBe32(nav.data(), nav::kVobVEEPtm, end);
  // Nothing before or after it in its cell, no audio, no subpicture.
  std::memset(nav.data() + nav::kScheduleBlock, 0, nav::kScheduleBlockSize);
  WriteVobuSri(LoneVobuSri(kFirstPlayStillSectors - 1), nav.data());
  // The marks of every NAV pack this program writes and of a chapter's first.
  nav[nav::kChapterMark] = 0x5A;
  nav[nav::kChapterMark + 1] = 0xA5;
  nav[nav::kNavMark] = 0x6C;
  nav[nav::kNavMark + 1] = 0xC6;
  return packs;
}

bool WriteFirstPlayStill(platform::Io& io, const std::string& folder) {
  const std::array<Pack, kFirstPlayStillSectors> packs = FirstPlayStillPacks();
  return platform::WriteWholeFile(io, folder + "VIDEO_TS.VOB", packs.data(), sizeof packs);
}

}  // namespace brisalto::vob
