/*
 * Appends folder entries to a project and later groups them into titles. AddEntry grows the entry
 * list, the track paths and the track parts together, so a track's index means the same in both
 * track lists. FormTitles works from the entries' counts alone, and FirstTrack turns the resulting
 * per-title counts back into an index among the paths.
 */
#include "project/project.h"

#include <cstdio>

namespace brisalto {

bool Project::AddEntry(const std::vector<std::string>& tracks, bool title_start) {
  return AddEntry(tracks, {}, title_start);
}

bool Project::AddEntry(const std::vector<std::string>& tracks, const std::vector<TrackPart>& parts,
                       bool title_start) {
  // The checks all come before the first change, so a refused call leaves the project as it was.
  if (tracks.empty()) return false;
  if (!parts.empty() && parts.size() != tracks.size()) return false;
  if (static_cast<int>(entries.size()) >= kMaxFolderEntries) return false;
  if (SRC_SrcFName.size() + tracks.size() > static_cast<size_t>(kMaxTracks)) return false;
  entries.push_back({static_cast<int>(tracks.size()), title_start ? 1 : 0});
  // Parts may be shorter than the paths; without this padding the new parts would land in earlier
  // tracks' slots.
  AlignParts();
  SRC_SrcFName.insert(SRC_SrcFName.end(), tracks.begin(), tracks.end());
  if (parts.empty())
    AlignParts();
  else
    TrackParts.insert(TrackParts.end(), parts.begin(), parts.end());
  return true;
}

std::string TrackNames::Label() const {
  if (title.empty()) return {};
  return artist.empty() ? title : title + " — " + artist;
}

const TrackPart& Project::Part(size_t n) const {
  static const TrackPart kWhole;
  return n < TrackParts.size() ? TrackParts[n] : kWhole;
}

TrackPart& Project::PartToSet(size_t n) {
  if (TrackParts.size() <= n) TrackParts.resize(n + 1);
  return TrackParts[n];
}

int TitleCounts::FirstTrack(int t) const {
  int s = 0;
  // With counts 3, 2 and 4, title 2 starts at 3 + 2 = 5.
  for (int i = 0; i < t && i < kTitleSlots; ++i) s += DC_ListNum[i];
  return s;
}

TitleFormResult FormTitles(const Project& project, TitleCounts& counts) {
  counts.DC_TitleNum = 0;
  counts.DC_ListNum.fill(0);
  int total = 0;
  for (size_t j = 0; j < project.entries.size(); ++j) {
    const FolderEntry& e = project.entries[j];
    // Entry 0 opens a title whatever its flag, so the index DC_TitleNum - 1 below cannot be -1.
    if (j == 0 || e.TitleStart == 1) {
      if (counts.DC_TitleNum >= kMaxTitles) return TitleFormResult::TooManyTitles;
      ++counts.DC_TitleNum;
    }
    int& n = counts.DC_ListNum[counts.DC_TitleNum - 1];
    n += e.TrackCount;
    total += e.TrackCount;
    if (n > kMaxTracksPerTitle) return TitleFormResult::TooManyTracks;
  }
  if (total == 0) return TitleFormResult::NoTracks;
  return TitleFormResult::Ok;
}

}  // namespace brisalto
