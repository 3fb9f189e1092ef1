// The subtitle packs of a build: the caption source the audio title multiplexer asks for
// each track's pages, backed by the caption parser, the caption canvas and the subpicture
// encoder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_canvas.h"
#include "subtitle/captions.h"
#include "subtitle/subpicture.h"
#include "text/language.h"
#include "vob/caption_source.h"

namespace brisalto::subtitle {

// Makes the canvas ready for a build: the font face and height the parser left current
// (initially "ＭＳ 明朝" at 32 pixels) and a cleared picture.
void SetUpCaptionCanvas(platform::TextCanvas& canvas, const CaptionState& state);

class CaptionPacks : public vob::CaptionSource {
 public:
  // Every object belongs to the build and outlives this source; `tracks` are the
  // project's track paths, which StartTrack indexes.
  CaptionPacks(platform::Io& io, const AuthoringSettings& settings,
               const std::vector<std::string>& tracks, platform::TextCanvas& canvas,
               CaptionState& state)
      : io_(io), settings_(settings), tracks_(tracks), canvas_(&canvas), state_(state) {}
  // With a canvas of its own, made (fonts and all) only when the first page is drawn, set
  // up with the font `state` has now: a build without caption pages never starts the
  // font machinery.
  CaptionPacks(platform::Io& io, const AuthoringSettings& settings,
               const std::vector<std::string>& tracks, CaptionState& state)
      : io_(io),
        settings_(settings),
        tracks_(tracks),
        state_(state),
        initial_font_face_(state.CurrentFontFace),
        initial_font_size_(state.CurrentFontSize) {}

  // What the project tells of each track beside its path (by index, as StartTrack): a
  // part of a file (a cue sheet's track) has no caption file of its own; a label gives a
  // track without caption pages its now-playing pages.
  struct TrackExtra {
    bool part = false;
    std::string now_playing;
  };
  void SetTrackExtras(std::vector<TrackExtra> extras) { extras_ = std::move(extras); }

  Code StartTrack(int track) override;
  bool NextPageStart(uint32_t& start_ticks) const override;
  Code TakeNextPage(std::vector<vob::Pack>& packs) override;
  void ShowOverPicture(bool picture) override { over_picture_ = picture; }

  // The build's message for a code this source returned: the caption error (30) with
  // its four values, or the size message (40) with the caption file's name.
  std::string Message(Code code, text::Language lang) const;

  // One warning line (in `lang`) for each line of a lyrics file whose page its track did
  // not reach, of the tracks started so far: the file, the line and the page's time.
  std::vector<std::string> UnshownLyricsWarnings(text::Language lang);

  // The page encoded last (for inspection).
  const EncodedPage& LastPage() const { return page_; }

 private:
  platform::TextCanvas& Canvas();
  // Keeps the lyrics pages of the track started last that were not shown.
  void NoteUnshownPages();

  struct Unshown {
    std::string path;
    long long line = 0;
    uint32_t time = 0;  // 90 kHz ticks from the start of the track
  };
  std::vector<Unshown> unshown_;

  platform::Io& io_;
  const AuthoringSettings& settings_;
  const std::vector<std::string>& tracks_;
  std::vector<TrackExtra> extras_;
  platform::TextCanvas* canvas_ = nullptr;  // the caller's, or own_ once it is made
  std::unique_ptr<platform::TextCanvas> own_;
  CaptionState& state_;
  std::string initial_font_face_;  // Shift-JIS, as the parser keeps it
  int initial_font_size_ = 0;
  std::string track_path_;
  EncodedPage page_;
  bool over_picture_ = false;
};

}  // namespace brisalto::subtitle
