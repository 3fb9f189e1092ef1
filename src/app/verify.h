// `verify`: a built volume (a folder or an ISO image) judged as players see it, and, with
// the project's tracks, every chapter's LPCM compared with its source: bit for bit for a
// 48 kHz source or an imported one, against the converter's own output for a 44.1 kHz
// one (what the build multiplexed), followed by no more than the digital silence that
// completes its last VOBU. In a gapless title the chapters join, so the title's audio is
// compared with its tracks joined.
#pragma once

#include <string>

#include "app/context.h"
#include "text/json.h"
#include "text/language.h"
#include "verify/volume_check.h"

namespace brisalto::app {

struct VerifyReport {
  std::string volume;     // the folder or image checked
  bool compared = false;  // the project's tracks were compared with the chapters
  verify::VolumeCheck check;
  text::Language lang = text::Language::Japanese;  // of the texts in the JSON document
  bool ok() const { return check.ok(); }
};

// Checks the volume at `volume` (VIDEO_TS, its parent or an ISO image) with the play
// mode and autoplay of the current settings; with `with_sources` also the audio against
// the project's tracks. Busy while it runs.
VerifyReport VerifyVolume(Context& ctx, const std::string& volume, bool with_sources);

// The texts of the report: what follows a title, and a finding's reason.
std::string FollowerText(int follower, text::Language lang);
std::string FindingText(const verify::Finding& f, text::Language lang);
// "the title menu", "the chapter menu of title 2".
std::string MenuText(int title, text::Language lang);
// Where a button leads (verify::ChapterPlace, MenuPagePlace, a follower).
std::string PlaceText(int place, text::Language lang);

// The report as one JSON document, or as an object written into `w` (author --verify).
std::string VerifyJson(const VerifyReport& report);
void WriteVerifyJson(text::JsonWriter& w, const VerifyReport& report);

}  // namespace brisalto::app
