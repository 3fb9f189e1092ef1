/*
 * Supplies a build with subtitle packs, one track at a time. StartTrack fills the shared caption
 * state with a track's pages, NextPageStart tells when the next one is due, and TakeNextPage draws
 * and encodes it. NextPage in that state is the cursor between these calls; lyrics pages it has
 * not passed when another track starts, or when the warnings are asked for, are recorded as
 * unshown.
 */
#include "subtitle/caption_packs.h"

#include <algorithm>
#include <cstdio>

#include "text/messages.h"
#include "text/sjis.h"

namespace brisalto::subtitle {

void SetUpCaptionCanvas(platform::TextCanvas& canvas, const CaptionState& state) {
  canvas.SetFont(text::Cp932ToUtf8(state.CurrentFontFace), state.CurrentFontSize);
  canvas.Clear();
}

platform::TextCanvas& CaptionPacks::Canvas() {
  if (!canvas_) {
    own_ = std::make_unique<platform::TextCanvas>();
    // Uses the font saved at construction, because parsing a track has by now set the state's
    // current font to that of its last page.
    own_->SetFont(text::Cp932ToUtf8(initial_font_face_), initial_font_size_);
    own_->Clear();
    canvas_ = own_.get();
  }
  return *canvas_;
}

void CaptionPacks::NoteUnshownPages() {
  CaptionPages& pages = state_.result;
  // Only pages of a track this source started: the check of every caption file before
  // the build leaves the last track's pages in the state too.
  if (track_path_.empty() || !pages.Lyrics) return;
  const std::string path = CaptionSourceFile(track_path_);
  long long last_line = -1;
  for (int p = std::max(pages.NextPage, 0); p < pages.PageCount(); ++p) {
    const std::span<const CaptionLine> lines = pages.LinesOf(p);
    // A page that only clears the picture loses nothing; a line sung word by word has a
    // page per word, said once.
    if (lines.empty() || lines.front().SourceLine == last_line) continue;
    last_line = lines.front().SourceLine;
    unshown_.push_back(Unshown{path, last_line, pages.pages[static_cast<size_t>(p)].Time});
  }
  // Marks these pages as dealt with, so a second call for the same track records nothing twice.
  pages.NextPage = pages.PageCount();
}

std::vector<std::string> CaptionPacks::UnshownLyricsWarnings(text::Language lang) {
  NoteUnshownPages();
  std::vector<std::string> out;
  for (const Unshown& u : unshown_) {
    // At 90 kHz a hundredth of a second is 900 ticks: 5,670,000 ticks make 6300, printed as
    // 1:03.00.
    const uint32_t centis = u.time / (kTicksPerSecond / 100);
    char time[32];
    std::snprintf(time, sizeof time, "%u:%02u.%02u", centis / 6000, centis / 100 % 60,
                  centis % 100);
    out.push_back(text::Fill(text::Text(text::Msg::LyrPastTrackEnd, lang),
                             {u.path, std::to_string(u.line), time}));
  }
  return out;
}

Code CaptionPacks::StartTrack(int track) {
  // Has to run first: it reads the previous track's path and pages, which are replaced below.
  NoteUnshownPages();
  const auto& tracks = tracks_;
  if (track < 0 || static_cast<size_t>(track) >= tracks.size()) {
    // An index outside the list is a track without captions, not an error; the empty path also
    // keeps NoteUnshownPages from recording anything for it.
    track_path_.clear();
    state_.result.Clear();
    return vob::kCaptionOk;
  }
  track_path_ = tracks[static_cast<size_t>(track)];
  const TrackExtra extra = static_cast<size_t>(track) < extras_.size()
                               ? extras_[static_cast<size_t>(track)]
                               : TrackExtra{};
  // ParseCaptions clears the result itself; a part skips it, so the previous track's pages must go
  // here.
  if (extra.part)
    state_.result.Clear();
  else if (ParseCaptions(io_, settings_, track_path_, state_) != kCaptionsOk)
    return vob::kCaptionInvalid;
  // No pages of its own: its now-playing pages, with subtitles on.
  if (state_.result.PageCount() == 0 && !extra.now_playing.empty() && settings_.CaptionMode == 1 &&
      settings_.SmpEnable == 0)
    NowPlayingPages(extra.now_playing, state_.result);
  state_.result.NextPage = 0;
  return vob::kCaptionOk;
}

bool CaptionPacks::NextPageStart(uint32_t& start_ticks) const {
  const CaptionPages& pages = state_.result;
  if (pages.NextPage < 0 || pages.NextPage >= pages.PageCount()) return false;
  start_ticks = pages.pages[static_cast<size_t>(pages.NextPage)].Time;
  return true;
}

Code CaptionPacks::TakeNextPage(std::vector<vob::Pack>& packs) {
  CaptionPages& pages = state_.result;
  const int page = pages.NextPage;
  if (page < 0 || page >= pages.PageCount()) return vob::kCaptionOk;
  platform::TextCanvas& canvas = Canvas();
  RenderPage(canvas, pages, page);
  // The packs and the cursor change only after encoding succeeds, so a page that fails adds
  // nothing and remains the next page.
  if (EncodePage(canvas, settings_, pages, page, page_, over_picture_) != kEncodeOk) {
    return vob::kCaptionTooLarge;
  }
  packs.insert(packs.end(), page_.packs.begin(), page_.packs.end());
  pages.NextPage = page + 1;
  return vob::kCaptionOk;
}

std::string CaptionPacks::Message(Code code, text::Language lang) const {
  // The details come from the last parse, so ask before another track is started, which clears
  // them.
  if (code == vob::kCaptionInvalid) return CaptionErrorMessage(state_.error, lang);
  if (code == vob::kCaptionTooLarge) {
    return text::Fill(text::BuildResultMessage(Code::CaptionTooLarge, lang),
                      {CaptionSourceFile(track_path_)});
  }
  return std::string(text::BuildResultMessage(code, lang));
}

}  // namespace brisalto::subtitle
