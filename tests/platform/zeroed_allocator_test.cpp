/*
 * Checks that tables from the zeroing allocator read as zero before anything is written, and keep
 * their contents when they grow or are copied. The build state's large tables are then sampled at
 * their ends against default values.
 */
#include "platform/zeroed_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "project/build_state.h"

namespace brisalto::platform {
namespace {

TEST(ZeroedTable, StartsZeroAndKeepsValuesThroughGrowthAndCopies) {
  ZeroedTable<int> t(100000);
  EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](int v) { return v == 0; }));
  t[0] = 7;
  t[99999] = -3;
  t.push_back(11);  // moves the table to new pages
  ASSERT_EQ(t.size(), 100001u);
  EXPECT_EQ(t[0], 7);
  EXPECT_EQ(t[99999], -3);
  EXPECT_EQ(t[100000], 11);
  // An element never written must still be zero after the move.
  EXPECT_EQ(t[50000], 0);
  const ZeroedTable<int> copy = t;
  EXPECT_EQ(copy, t);
}

// The build's tables start as a cleared build leaves them.
TEST(ZeroedTable, BuildTablesStartCleared) {
  BuildState b;
  const Cell blank{};
  // The braced list holds copies of the two layouts, so the zeros must survive copying as well.
  for (const TitleLayout& l : {b.layouts.front(), b.layouts.back()}) {
    ASSERT_EQ(l.cells.size(), static_cast<size_t>(kMaxCellsPerTitle + 1));
    for (const Cell& c : {l.cells.front(), l.cells.back()}) {
      EXPECT_EQ(c.StartIndex, blank.StartIndex);
      EXPECT_EQ(c.Time.milliseconds, 0);
      EXPECT_EQ(c.TimeBcd, blank.TimeBcd);
      EXPECT_EQ(c.CellId, 0);
    }
  }
  EXPECT_EQ(b.vobu.VobuSector.back(), 0);
  EXPECT_EQ(b.vobu.VobuCellNo.back(), 0);
  EXPECT_EQ(b.tmap.entries.back(), 0u);
}

}  // namespace
}  // namespace brisalto::platform
