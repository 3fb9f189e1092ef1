#include "subtitle/caption_packs.h"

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
    own_->SetFont(text::Cp932ToUtf8(initial_font_face_), initial_font_size_);
    own_->Clear();
    canvas_ = own_.get();
  }
  return *canvas_;
}

Code CaptionPacks::StartTrack(int track) {
  const auto& tracks = tracks_;
  if (track < 0 || static_cast<size_t>(track) >= tracks.size()) {
    track_path_.clear();
    state_.result.Clear();
    return vob::kCaptionOk;
  }
  track_path_ = tracks[static_cast<size_t>(track)];
  if (ParseCaptions(io_, settings_, track_path_, state_) != kCaptionsOk)
    return vob::kCaptionInvalid;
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
  if (EncodePage(canvas, settings_, pages, page, page_, over_picture_) != kEncodeOk) {
    return vob::kCaptionTooLarge;
  }
  packs.insert(packs.end(), page_.packs.begin(), page_.packs.end());
  pages.NextPage = page + 1;
  return vob::kCaptionOk;
}

std::string CaptionPacks::Message(Code code, text::Language lang) const {
  if (code == vob::kCaptionInvalid) return CaptionErrorMessage(state_.error, lang);
  if (code == vob::kCaptionTooLarge) {
    return text::Fill(text::BuildResultMessage(Code::CaptionTooLarge, lang),
                      {CaptionSourceFile(track_path_)});
  }
  return std::string(text::BuildResultMessage(code, lang));
}

}  // namespace brisalto::subtitle
