#include "vob/vob_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "project/build_state.h"
#include "support/test_support.h"
#include "vob/pack.h"

namespace brisalto::vob {
namespace {

using testing::ReadBytes;

TEST(VobWriter, MapsSectorsToFiles) {
  struct Case {
    int64_t sector;
    int file;
    int64_t offset;
  } cases[] = {
      {0, 1, 0}, {524286, 1, 524286}, {524287, 2, 0}, {1048573, 2, 524286}, {1048574, 3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(VobWriter::FileOfSector(c.sector), c.file) << c.sector;
    EXPECT_EQ(VobWriter::OffsetInFile(c.sector), c.offset) << c.sector;
  }
}

// A pack whose every byte is `b`.
std::vector<uint8_t> PackOf(uint8_t b) { return std::vector<uint8_t>(kPackSize, b); }

// Places and writes `n` packs numbered from `first`, each written as it is placed and the
// next file opened when one is full, as the template multiplexer does.
Code WritePacks(VobWriter& w, int first, int n) {
  for (int i = 0; i < n; ++i) {
    const std::vector<uint8_t> p = PackOf(static_cast<uint8_t>(first + i));
    if (Code rc = w.Write(p.data(), p.size()); rc != kVobOk) return rc;
    if (!w.Place()) continue;
    if (Code rc = w.NextFile(); rc != kVobOk) return rc;
  }
  return kVobOk;
}

TEST(VobWriter, SplitsAtTheFileLimitAndRewritesNavPacksWhereTheyLie) {
  testing::TempDir dir;
  platform::Io io;
  VobWriter w;
  w.set_max_file_sectors(3);
  ASSERT_EQ(w.Start(io, dir.path(), 2), kVobOk);
  ASSERT_EQ(WritePacks(w, 0, 7), kVobOk);
  EXPECT_EQ(w.sector(), 7);
  EXPECT_EQ(w.file_no(), 3);
  EXPECT_EQ(w.file_sectors(), 1);

  // Sector 1 lies in the closed first file, sector 6 in the open one; writing goes on at
  // the open file's end.
  const std::vector<uint8_t> nav = PackOf(0xEE);
  ASSERT_EQ(w.RewriteNavPack(nav.data(), 1, 1), kVobOk);
  ASSERT_EQ(w.RewriteNavPack(nav.data(), 6, 3), kVobOk);
  ASSERT_EQ(WritePacks(w, 7, 1), kVobOk);
  ASSERT_EQ(w.Finish(), kVobOk);

  const std::vector<uint8_t> want[] = {
      {0, 0xEE, 2}, {3, 4, 5}, {0xEE, 7}};  // the first byte of each pack of each file
  for (int m = 1; m <= 3; ++m) {
    const std::vector<uint8_t> f = ReadBytes(dir / VobFileName(2, m));
    const std::vector<uint8_t>& w_m = want[m - 1];
    ASSERT_EQ(f.size(), w_m.size() * kPackSize) << m;
    for (size_t i = 0; i < w_m.size(); ++i) {
      EXPECT_EQ(f[i * kPackSize], w_m[i]) << "file " << m << ", pack " << i;
      EXPECT_EQ(f[i * kPackSize + kPackSize - 1], w_m[i]) << "file " << m << ", pack " << i;
    }
  }
  EXPECT_FALSE(testing::FileExists(dir / VobFileName(2, 4)));
}

TEST(VobWriter, ASplitAtTheVeryEndLeavesNoEmptyFile) {
  testing::TempDir dir;
  platform::Io io;
  VobWriter w;
  w.set_max_file_sectors(2);
  ASSERT_EQ(w.Start(io, dir.path(), 1), kVobOk);
  ASSERT_EQ(WritePacks(w, 0, 4), kVobOk);
  EXPECT_EQ(w.file_no(), 3);
  ASSERT_EQ(w.Finish(), kVobOk);
  EXPECT_EQ(ReadBytes(dir / VobFileName(1, 2)).size(), 2u * kPackSize);
  EXPECT_FALSE(testing::FileExists(dir / VobFileName(1, 3)));
}

TEST(VobWriter, FailuresGiveTheirResultCodes) {
  struct Case {
    const char* name;
    int max_sectors;
    int packs;
    // Something in the way of VTS_01_2.VOB, or the fault injected.
    bool folder_in_the_way;
    platform::IoOp fault_op;
    long fault_at;  // 0: none
    Code start, write;
  } cases[] = {
      {"a tenth file", 1, 9, false, platform::IoOp::Open, 0, kVobOk, kVobTooLarge},
      {"the next file", 2, 2, true, platform::IoOp::Open, 0, kVobOk, kVobCannotCreate},
      {"the first file", 2, 1, false, platform::IoOp::Open, 1, kVobCannotCreate, kVobOk},
      {"a write", 5, 3, false, platform::IoOp::Write, 2, kVobOk, kVobWriteError},
      {"the close at a split", 2, 2, false, platform::IoOp::Close, 1, kVobOk, kVobWriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    platform::Io io;
    if (c.fault_at != 0) io.InjectFault(c.fault_op, c.fault_at);
    if (c.folder_in_the_way) {
      ASSERT_EQ(::mkdir((dir / VobFileName(1, 2)).c_str(), 0700), 0);
    }
    VobWriter w;
    w.set_max_file_sectors(c.max_sectors);
    ASSERT_EQ(w.Start(io, dir.path(), 1), c.start);
    if (c.start != kVobOk) continue;
    EXPECT_EQ(WritePacks(w, 0, c.packs), c.write);
    w.Abandon();
  }

  // A NAV pack in a file that is no longer there.
  testing::TempDir dir;
  platform::Io io;
  VobWriter w;
  w.set_max_file_sectors(2);
  ASSERT_EQ(w.Start(io, dir.path(), 1), kVobOk);
  ASSERT_EQ(WritePacks(w, 0, 3), kVobOk);
  ASSERT_EQ(::unlink((dir / VobFileName(1, 1)).c_str()), 0);
  const std::vector<uint8_t> nav = PackOf(0xEE);
  EXPECT_EQ(w.RewriteNavPack(nav.data(), 0, 1), kVobWriteError);
  EXPECT_EQ(w.Finish(), kVobOk);
}

}  // namespace
}  // namespace brisalto::vob
