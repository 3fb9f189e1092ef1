/*
 * Checks the byte layout of a PGC, of the PGC information table wrapped around it, and of an
 * information file assembled from sector-aligned tables. The PGC tests recompute each offset from
 * the part counts and compare it with what the bytes store. The layout test places tables, patches
 * one in place and then assembles the file behind the MAT.
 */
#include "ifo/tables.h"

#include <gtest/gtest.h>

#include "platform/endian.h"

namespace brisalto::ifo {
namespace {

// Every part of a PGC starts where the one before ended, whatever the number of commands,
// programs and cells: a command more moves the tables after it, and the end address of
// the PGC information table follows.
TEST(PgcBytes, EachPartFollowsTheOneBeforeAndTheSizesFollowTheParts) {
  // Zero commands, odd and even program counts and zero cells shift the later parts differently.
  // With {3, 1, 3, 3} the command table takes 40 bytes, the program map starts at 276, cell
  // playback at 280 and cell position at 352, and the PGC ends at 364.
  struct Case {
    size_t pre, post, programs, cells;
  } cases[] = {
      {3, 1, 3, 3}, {4, 1, 3, 3}, {0, 0, 1, 1}, {1, 0, 2, 5}, {2, 0, 0, 0}, {3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.pre << " " << c.post << " " << c.programs << " " << c.cells);
    Pgc g;
    g.pre.assign(c.pre, cmd::kGprm15Is1);
    g.post.assign(c.post, cmd::kExit);
    // With this set, the map and cell offsets are expected even when both counts are zero, as in
    // {2, 0, 0, 0}.
    g.plays_cells = true;
    for (size_t k = 0; k < c.programs; ++k) g.program_map.push_back(static_cast<uint8_t>(k + 1));
    for (size_t j = 0; j < c.cells; ++j)
      g.cells.push_back({.first_vobu_start = static_cast<uint32_t>(100 * j), .vob_id = 1});
    const Bytes b = PgcBytes(g);

    const size_t commands = c.pre + c.post;
    const size_t table = commands == 0 ? 0 : 8 + 8 * commands;
    const size_t map = 0xEC + table;
    // The map holds one byte per program and is padded to an even length, so 3 programs take 4
    // bytes.
    const size_t playback = map + c.programs + c.programs % 2;
    const size_t position = playback + 24 * c.cells;
    EXPECT_EQ(b.size(), position + 4 * c.cells);
    EXPECT_EQ(b[pgc::kNrOfPrograms], c.programs);
    EXPECT_EQ(b[pgc::kNrOfCells], c.cells);
    EXPECT_EQ(GetBe16(b.data(), pgc::kCommandTableOffset), commands == 0 ? 0u : 0xECu);
    EXPECT_EQ(GetBe16(b.data(), pgc::kProgramMapOffset), map);
    EXPECT_EQ(GetBe16(b.data(), pgc::kCellPlaybackOffset), playback);
    EXPECT_EQ(GetBe16(b.data(), pgc::kCellPositionOffset), position);
    if (commands != 0) {
      EXPECT_EQ(GetBe16(b.data(), 0xEC + cmdt::kNrOfPre), c.pre);
      EXPECT_EQ(GetBe16(b.data(), 0xEC + cmdt::kNrOfPost), c.post);
      EXPECT_EQ(GetBe16(b.data(), 0xEC + cmdt::kEndAddress), table - 1);
    }
    for (size_t j = 0; j < c.cells; ++j) {
      EXPECT_EQ(GetBe32(b.data(), playback + 24 * j + cell_playback::kFirstVobuStart), 100 * j);
      EXPECT_EQ(GetBe16(b.data(), position + 4 * j + cell_position::kVobId), 1u);
    }

    const Bytes t = PgcInfoTable(pgci_srp::kEntryOfTitle1, b);
    // The PGC sits behind an 8-byte header and one 8-byte search pointer.
    EXPECT_EQ(t.size(), 16 + b.size());
    EXPECT_EQ(GetBe32(t.data(), pgcit::kEndAddress), t.size() - 1);
    EXPECT_EQ(GetBe32(t.data(), 8), 0x81000000u);
    EXPECT_EQ(GetBe32(t.data(), 12), 16u);
    EXPECT_EQ(Bytes(t.begin() + 16, t.end()), b);
  }
}

TEST(PgcBytes, APgcOfCommandsAloneHasNoCellTables) {
  Pgc g;
  g.pre = {cmd::kJumpTt1};
  const Bytes b = PgcBytes(g);
  EXPECT_EQ(b.size(), 0xECu + 8 + 8);
  EXPECT_EQ(Bytes(b.begin() + pgc::kProgramMapOffset, b.begin() + pgc::kHeaderSize), Bytes(6, 0));
  EXPECT_EQ(Bytes(b.end() - 8, b.end()), Bytes(cmd::kJumpTt1.begin(), cmd::kJumpTt1.end()));
}

TEST(InfoFileLayout, TablesStartOnTheSectorAfterTheOneBefore) {
  InfoFileLayout file;
  EXPECT_EQ(file.Place(Bytes(8, 1)), 1u);
  EXPECT_EQ(file.Place(Bytes(2048, 2)), 2u);
  // 2049 bytes need two sectors, 3 and 4, so the next table lands on 5.
  EXPECT_EQ(file.Place(Bytes(2049, 3)), 3u);
  EXPECT_EQ(file.Place(Bytes(4, 4)), 5u);
  EXPECT_EQ(file.sectors(), 6u);
  file.TableAt(5)[1] = 9;
  Bytes mat(0x50A, 0xAA);
  const Bytes b = file.Assemble(mat);
  ASSERT_EQ(b.size(), 6u * 2048);
  EXPECT_EQ(b[0x509], 0xAA);
  EXPECT_EQ(b[0x50A], 0);  // the MAT's sector padded
  EXPECT_EQ(b[2048 + 7], 1);
  EXPECT_EQ(b[2048 + 8], 0);
  EXPECT_EQ(b[2 * 2048 + 2047], 2);
  EXPECT_EQ(b[4 * 2048], 3);
  EXPECT_EQ(b[4 * 2048 + 1], 0);
  EXPECT_EQ(Bytes(b.begin() + 5 * 2048, b.begin() + 5 * 2048 + 5), Bytes({4, 9, 4, 4, 0}));
}

}  // namespace
}  // namespace brisalto::ifo
