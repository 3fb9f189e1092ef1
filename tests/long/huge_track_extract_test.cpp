// A track of 4.36 GB extracted through the command line: more audio than one WAVE file
// can count, so the track continues in the next track file. Both files are read back:
// their headers are true for the bytes they hold and the audio runs on without a gap.
// The source is real packs (2.2 million LPCM packs written as a stream), so the test
// needs about 9 GB of disk and skips itself with less than 10 GB free or on tmpfs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/wave.h"
#include "extract/engine.h"
#include "extract/pack_builder.h"
#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto {
namespace {

constexpr uint64_t kAudioPerPack = 2008;
constexpr uint64_t kPacks = 2170000;  // 4,357,360,000 bytes of audio

// The samples of pack k of the stream: a counting pattern that runs on from pack to pack.
std::vector<int16_t> PackOf(uint64_t k) {
  return testing::PackSamples(-1, static_cast<int>((k * 1004) % 65536));
}

std::vector<uint8_t> ReadAt(int fd, uint64_t offset, size_t n) {
  std::vector<uint8_t> b(n);
  const ssize_t got = ::pread(fd, b.data(), n, static_cast<off_t>(offset));
  b.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return b;
}

TEST(HugeTrack, ExtractedPastTheWaveLimitIntoTwoFilesWithTrueHeaders) {
  testing::TempDir work;
  struct statfs fs_info;
  ASSERT_EQ(::statfs(work.path().c_str(), &fs_info), 0);
  if (fs_info.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the temporary folder is on tmpfs";
  const uint64_t free_bytes = static_cast<uint64_t>(fs_info.f_bavail) * fs_info.f_bsize;
  if (free_bytes < (uint64_t{10} << 30))
    GTEST_SKIP() << "needs 10 GB free in " << work.path() << ", has " << (free_bytes >> 20)
                 << " MB";

  // VTS_01_1.VOB: a NAV pack, then the audio, written in 32 MB pieces.
  const std::string vob = work / "VTS_01_1.VOB";
  {
    const int fd = ::open(vob.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> piece;
    piece.reserve(16384 * vob::kPackSize);
    uint32_t scr = 1000;
    auto add = [&](const vob::Pack& p) {
      piece.insert(piece.end(), p.begin(), p.end());
      scr += 147;
    };
    auto flush = [&] {
      ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      piece.clear();
    };
    add(testing::NavPack(scr));
    for (uint64_t k = 0; k < kPacks; ++k) {
      add(testing::LpcmPack(scr, PackOf(k)));
      if (piece.size() == piece.capacity()) flush();
      if (HasFatalFailure()) break;
    }
    flush();
    ASSERT_EQ(::close(fd), 0);
    if (HasFatalFailure()) return;
  }

  const std::string out = work / "tracks";
  std::string err;
  ASSERT_EQ(testing::RunCommand("BRISALTO_HOME=" + testing::Quote(work / "home") +
                                    " " BRISALTO_CLI " extract --yes -o " + testing::Quote(out) +
                                    " " + testing::Quote(vob),
                                nullptr, &err),
            0)
      << err;
  ::unlink(vob.c_str());  // the disk is shared: 4 GB less as soon as it is read

  // The first file holds the whole packs that fit; the second the rest.
  const uint64_t first_packs = extract::kMaxTrackBytes / kAudioPerPack;
  const uint64_t sizes[2] = {first_packs * kAudioPerPack, (kPacks - first_packs) * kAudioPerPack};
  ASSERT_FALSE(testing::FileExists(out + "/Track003.wav"));
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t + 1);
    const std::string path = out + (t == 0 ? "/Track001.wav" : "/Track002.wav");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), 44 + sizes[t]);
    const auto header = audio::WaveInfo::Canonical(48000, static_cast<uint32_t>(sizes[t]));
    EXPECT_EQ(ReadAt(fd, 0, 44), std::vector<uint8_t>(header.bytes.begin(), header.bytes.end()));
    // The first and the last pack of the file: the audio runs on across the two files.
    const uint64_t first = t == 0 ? 0 : first_packs;
    const uint64_t packs = sizes[t] / kAudioPerPack;
    EXPECT_EQ(ReadAt(fd, 44, kAudioPerPack), testing::LeBytes(PackOf(first)));
    EXPECT_EQ(ReadAt(fd, 44 + sizes[t] - kAudioPerPack, kAudioPerPack),
              testing::LeBytes(PackOf(first + packs - 1)));
    ::close(fd);
  }
}

}  // namespace
}  // namespace brisalto
