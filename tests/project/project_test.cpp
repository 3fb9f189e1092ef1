/*
 * Checks the project model, from entries of tracks through their grouping into titles to the title
 * set file names, time map and cell times. Most tests build a project with AddEntry and pass it to
 * FormTitles, which reports through its result and fills the counts.
 */
#include <gtest/gtest.h>

#include "project/build_state.h"

namespace brisalto {
namespace {

// Each pair is a track count and a title start flag; numbering goes on from TrackCount, so {3, 0},
// {2, 1} gives /t/0.wav to /t/4.wav without repeats.
Project WithEntries(std::initializer_list<std::pair<int, int>> entries) {
  Project p;
  for (auto [tracks, title_start] : entries) {
    std::vector<std::string> names;
    for (int i = 0; i < tracks; ++i)
      names.push_back("/t/" + std::to_string(p.TrackCount() + i) + ".wav");
    p.AddEntry(names, title_start == 1);
  }
  return p;
}

TEST(FormTitles, GroupsEntriesIntoTitles) {
  TitleCounts c;
  ASSERT_EQ(FormTitles(WithEntries({{3, 0}, {2, 1}, {4, 0}}), c), TitleFormResult::Ok);
  EXPECT_EQ(c.DC_TitleNum, 2);
  EXPECT_EQ(c.DC_ListNum[0], 3);
  // The third entry starts no title, so its 4 tracks join the 2 before it.
  EXPECT_EQ(c.DC_ListNum[1], 6);
  EXPECT_EQ(c.FirstTrack(1), 3);
  // TitleStart on the first entry changes nothing.
  ASSERT_EQ(FormTitles(WithEntries({{3, 1}, {2, 0}}), c), TitleFormResult::Ok);
  EXPECT_EQ(c.DC_TitleNum, 1);
  EXPECT_EQ(c.DC_ListNum[0], 5);
}

TEST(FormTitles, EnforcesTheLimits) {
  TitleCounts c;
  EXPECT_EQ(FormTitles(WithEntries({{127, 0}}), c), TitleFormResult::Ok);
  // The limit of 127 holds for the title, not the entry: 100 + 28 is one too many.
  EXPECT_EQ(FormTitles(WithEntries({{100, 0}, {28, 0}}), c), TitleFormResult::TooManyTracks);
  Project p;
  for (int t = 0; t < 99; ++t) p.AddEntry({"/a.wav"}, true);
  EXPECT_EQ(FormTitles(p, c), TitleFormResult::Ok);
  EXPECT_EQ(c.DC_TitleNum, 99);
  p.AddEntry({"/b.wav"}, true);
  EXPECT_EQ(FormTitles(p, c), TitleFormResult::TooManyTitles);
  EXPECT_EQ(FormTitles(Project{}, c), TitleFormResult::NoTracks);
}

TEST(Project, RefusesMoreThanAThousandTracks) {
  Project p;
  std::vector<std::string> many(999, "/x.wav");
  EXPECT_TRUE(p.AddEntry(many, false));
  EXPECT_TRUE(p.AddEntry({"/y.wav"}, false));
  EXPECT_FALSE(p.AddEntry({"/z.wav"}, false));
  EXPECT_EQ(p.TrackCount(), 1000);
}

TEST(Project, TrackPartsStayBesideTheirPaths) {
  Project p;
  // Tracks put in without parts are whole files without names, even past TrackParts' end.
  p.SRC_SrcFName.push_back("/loose.wav");
  EXPECT_TRUE(p.Span(0).Whole());
  EXPECT_TRUE(p.Names(7).empty());
  TrackPart first{{0, 150}, {"Intro", "Band", "Live"}};
  TrackPart second{{150, -1}, {"Song", "Band", "Live"}};
  EXPECT_TRUE(p.AddEntry({"/c.flac", "/c.flac"}, {first, second}, false));
  EXPECT_FALSE(p.AddEntry({"/d.wav", "/e.wav"}, {first}, false));  // one part short
  EXPECT_TRUE(p.AddEntry({"/f.wav"}, false));
  ASSERT_EQ(p.TrackParts.size(), 4u);
  // AddEntry has filled in a default part for the loose track, so later parts keep their index;
  // the refused call added nothing.
  EXPECT_TRUE(p.Span(0).Whole());
  EXPECT_EQ(p.Part(1), first);
  EXPECT_EQ(p.Names(2).title, "Song");
  EXPECT_FALSE(p.Span(2).Whole());
  EXPECT_TRUE(p.Names(3).empty());
  // A span in sample frames at the file's rate.
  EXPECT_EQ(second.span.First(44100), 150 * 588);
  EXPECT_EQ(second.span.Last(44100), -1);
  EXPECT_EQ(first.span.Last(48000), 150 * 640);
}

TEST(BuildState, NamesTheTitleSetFiles) {
  EXPECT_EQ(VobFileName(1, 2), "VTS_01_2.VOB");
  EXPECT_EQ(VtsInfoFileName(12, true), "VTS_12_0.BUP");
}

TEST(TimeMap, TakesAnEntryEveryThreeSecondsAndMarksCellStarts) {
  TimeMap m;
  m.Clear();
  m.CellStarted();
  m.AtNavPack(0);  // nothing accumulated yet
  EXPECT_EQ(m.TmapCount, 0);
  // One tick short of 270000, which is three seconds at 90000 ticks per second.
  m.Advance(269999);
  m.AtNavPack(10);
  EXPECT_EQ(m.TmapCount, 0);
  m.Advance(1);
  m.AtNavPack(20);  // entry 0 never carries the cell mark
  ASSERT_EQ(m.TmapCount, 1);
  EXPECT_EQ(m.entries[0], 20u);
  m.Advance(270000 + 5);
  m.CellStarted();
  m.AtNavPack(30);
  ASSERT_EQ(m.TmapCount, 2);
  EXPECT_EQ(m.entries[1], 0x80000000u | 30u);
  // The remainder stays on the 3-second grid.
  EXPECT_EQ(m.accumulated, 5);
  // 5 + 269995 reaches 270000 exactly. The entry has no top bit, since the previous one used up
  // the cell mark.
  m.Advance(269995);
  m.AtNavPack(40);
  EXPECT_EQ(m.entries[2], 40u);
}

TEST(CellTime, SplitsTicks) {
  // 88200 ticks are the 980 milliseconds left after 3723 whole seconds.
  CellTime t = CellTime::FromTicks(int64_t{90000} * (3600 + 2 * 60 + 3) + 90 * 980);
  EXPECT_EQ(t.hours, 1);
  EXPECT_EQ(t.minutes, 2);
  EXPECT_EQ(t.seconds, 3);
  EXPECT_EQ(t.milliseconds, 980);
}

}  // namespace
}  // namespace brisalto
