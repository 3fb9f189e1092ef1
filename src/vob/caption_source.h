// Where the audio title multiplexer gets its subtitle packs from. At the start of every
// track the multiplexer asks the source to parse that track's caption file; after every
// audio pack it asks for the start time of the next page, and when that time lies before
// the pack's PTS it takes the page as ready-made 2048-byte subpicture packs, which it
// stamps with the audio pack's SCR (every pack) and PTS (the first pack) and emits right
// after that audio pack.
#pragma once

#include <cstdint>
#include <vector>

#include "text/result_code.h"
#include "vob/pack.h"

namespace brisalto::vob {

// Result codes a source returns; the multiplexer passes them on as the build's codes.
constexpr Code kCaptionOk = Code::Ok;
constexpr Code kCaptionInvalid = Code::CaptionInvalid;    // the caption file has an error
constexpr Code kCaptionTooLarge = Code::CaptionTooLarge;  // a page exceeds the subpicture limit

class CaptionSource {
 public:
  virtual ~CaptionSource() = default;

  // Parses the caption file of track `track` (index into SRC_SrcFName) and makes its
  // first page the next one. kCaptionOk also when the track has no captions (no caption
  // file, captions switched off, template mode); kCaptionInvalid on an error, whose
  // details the source keeps for the message.
  virtual Code StartTrack(int track) = 0;

  // The start time, in 90 kHz ticks from the start of the track, of the next page to
  // show; false when no page remains.
  virtual bool NextPageStart(uint32_t& start_ticks) const = 0;

  // Renders and encodes the next page, appends its complete subpicture packs to `packs`
  // (at least one) and moves on to the following page. kCaptionOk, or kCaptionTooLarge
  // when the page's run-length data exceed the limit.
  virtual Code TakeNextPage(std::vector<Pack>& packs) = 0;

  // The pages that follow are shown over a track's own picture (true) or over the black
  // still (false, the start). The multiplexer says so whenever it chooses the picture.
  virtual void ShowOverPicture(bool) {}
};

// A source without pages: tracks have no subtitles.
class NoCaptions : public CaptionSource {
 public:
  Code StartTrack(int) override { return kCaptionOk; }
  bool NextPageStart(uint32_t&) const override { return false; }
  Code TakeNextPage(std::vector<Pack>&) override { return kCaptionOk; }
};

}  // namespace brisalto::vob
