#include "vob/nav_stamp.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"
#include "vob/pack.h"

namespace brisalto::vob {
namespace {

using Ids = std::vector<std::pair<int, int>>;

// Every cell of a title opened as the multiplexers open them, two VOBUs of 3 sectors per
// cell, and the next VOB file starting between the two VOBUs of the second cell: the ids
// each cell records are the ids its NAV packs carry, numbered by the setting alone.
TEST(NavStamp, NumbersCellsBySettingAcrossAVobFileSplit) {
  constexpr CellOpening kChapter = CellOpening::kChapter;
  constexpr CellOpening kContinues = CellOpening::kContinues;
  constexpr CellOpening kNewVob = CellOpening::kNewVob;
  // Template material, and the audio title multiplexer's one chapter cell per track.
  const std::vector<CellOpening> tpl = {kChapter, kContinues, kNewVob, kChapter, kContinues};
  const std::vector<CellOpening> tracks = {kChapter, kChapter, kChapter};
  struct Case {
    int cell_id_mode;
    const std::vector<CellOpening>& cells;
    Ids ids;
  } cases[] = {
      {0, tpl, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {1, tpl, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {2, tpl, {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}}},
      {5, tpl, {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}}},
      {0, tracks, {{1, 1}, {2, 1}, {3, 1}}},
      {1, tracks, {{1, 1}, {1, 2}, {1, 3}}},
      {2, tracks, {{1, 1}, {2, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    auto build = std::make_unique<BuildState>();
    // Files of 9 sectors: the fourth VOBU (sector 9) is the first in VTS_01_2.VOB.
    testing::TempDir dir;
    platform::Io io;
    VobWriter writer;
    writer.set_max_file_sectors(9);
    ASSERT_EQ(writer.Start(io, dir.path(), 1), kVobOk);
    NavStamp stamp(*build, writer, 0, c.cell_id_mode, kMaxCellsPerTitle);
    for (size_t j = 0; j < c.cells.size(); ++j) {
      for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.cell_id_mode << ", cell " << j + 1 << ", VOBU " << v);
        Pack nav = NavTemplateNext();
        const int sector = writer.sector();
        const bool opens = v == 0;
        if (opens) {
          ASSERT_EQ(stamp.OpenCell(nav.data(), sector, c.cells[j], 1000, 0), Code::Ok);
        }
        ASSERT_EQ(stamp.Stamp(nav.data(), sector), Code::Ok);
        const auto [vob, cell] = c.ids[j];
        EXPECT_EQ(GetBe16(nav.data(), nav::kVobIdn), vob);
        EXPECT_EQ(nav[nav::kVobIdn + 2], 0);
        EXPECT_EQ(nav[nav::kCellIdn], cell);
        EXPECT_EQ(GetBe16(nav.data(), nav::kChapterMark) == 0x5AA5,
                  opens && c.cells[j] == kChapter);
        for (int p = 0; p < 3; ++p)
          if (writer.Place()) {
            ASSERT_EQ(writer.NextFile(), kVobOk);
          }
      }
    }
    const TitleLayout& L = build->layout(0);
    ASSERT_EQ(L.PrgNum, static_cast<int>(c.cells.size()));
    for (size_t j = 0; j < c.cells.size(); ++j) {
      EXPECT_EQ(std::make_pair(L.cells[j].VobId, L.cells[j].CellId), c.ids[j])
          << "mode " << c.cell_id_mode << ", cell " << j + 1;
    }
    EXPECT_EQ(build->vobu.VobuFileNo[2], 1);
    EXPECT_EQ(build->vobu.VobuFileNo[3], 2);
    EXPECT_EQ(build->vobu.VobuCellNo[3], 2);
  }
}

}  // namespace
}  // namespace brisalto::vob
