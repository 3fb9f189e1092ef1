/*
 * Tests the listing of an ISO image's VIDEO_TS files and the reading of one title set from it, on
 * small images built in memory. The fixture writes an image to a temporary file and lists it into
 * a shared vector; the title set reads then take that same path and vector, so a listing has to
 * come first. The refusal cases each damage one field of a good image and check both the result
 * and that no file is left listed.
 */
#include "extract/iso_source.h"

#include <gtest/gtest.h>

#include <functional>

#include "iso_builder.h"
#include "support/test_support.h"
#include "vtsi_builder.h"

namespace brisalto::extract {
namespace {

using testing::IsoEntry;
using testing::MakeIso;
using testing::TempDir;

std::vector<uint8_t> Filled(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// The tests pick entries by position, here and in the listing, so the order matters. The two VOBs
// have different fill bytes, which tells them apart in the image, and title set 2 has an IFO but
// no VOB.
std::vector<IsoEntry> DiscFiles() {
  return {
      {"VIDEO_TS.IFO;1", Filled(2048, 1)},
      {"VTS_01_0.IFO;1", testing::MakeVtsi({{{1, 2}, {0, 7}}})},
      {"VTS_01_1.VOB;1", Filled(3 * 2048, 0x11)},
      {"vts_01_2.vob", Filled(2 * 2048, 0x12)},  // lower case, no version: as some tools write
      {"VTS_02_0.IFO;1", testing::MakeVtsi({{{1}, {0}}})},
  };
}

class IsoSource : public ::testing::Test {
 protected:
  // Overwrites the one image file, so `path` and `files` describe the latest image only.
  IsoRead List(const std::vector<uint8_t>& image) {
    testing::WriteBytes(path, image);
    return ListIsoVideoTs(io, path, files);
  }
  TempDir dir;
  // Built from `dir`, which has to be declared before it, as members are initialised in that
  // order.
  std::string path = dir / "disc.iso";
  platform::Io io;
  std::vector<IsoFile> files;
};

TEST_F(IsoSource, TheVideoTsFilesAreFoundWhereTheyLie) {
  const auto image = MakeIso(DiscFiles());
  ASSERT_EQ(List(image), IsoRead::Ok);
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[0].name, "VIDEO_TS.IFO");
  // The lower-case entry without a version comes back in upper case, and `;1` is dropped from the
  // others.
  EXPECT_EQ(files[3].name, "VTS_01_2.VOB");
  for (const IsoFile& f : files) {
    // Fatal, because the image is indexed with these offsets below.
    ASSERT_LE(f.offset + f.size, image.size()) << f.name;
    EXPECT_EQ(f.offset % 2048, 0u) << f.name;
  }
  EXPECT_EQ(files[2].size, 3u * 2048);
  EXPECT_EQ(image[files[2].offset], 0x11);
  EXPECT_EQ(image[files[3].offset + files[3].size - 1], 0x12);

  ExtractionSources sources;
  ASSERT_EQ(ReadIsoTitleSet(io, path, files, 1, sources), TitleSetRead::Ok);
  EXPECT_EQ(sources.ChapterSectors, (std::vector<uint32_t>{0, 7}));
  // One input per VOB, both naming the image; the spans tell them apart.
  EXPECT_EQ(sources.InputFiles, (std::vector<std::string>{path, path}));
  ASSERT_EQ(sources.InputSpans.size(), 2u);
  EXPECT_EQ(sources.InputSpans[0].offset, files[2].offset);
  EXPECT_EQ(sources.InputSpans[1].size, 2u * 2048);
  // A title set without its first VOB, and one that is not there.
  EXPECT_EQ(ReadIsoTitleSet(io, path, files, 2, sources), TitleSetRead::NoVob);
  // `sources` still held set 1, so this shows that a failed read clears it.
  EXPECT_TRUE(sources.InputFiles.empty());
  EXPECT_TRUE(sources.ChapterSectors.empty());
  EXPECT_EQ(ReadIsoTitleSet(io, path, files, 3, sources), TitleSetRead::CannotOpen);
}

TEST_F(IsoSource, AnImageThatLiesOrIsNoneIsRefused) {
  const auto good = MakeIso(DiscFiles());
  const size_t rec = testing::kIsoFirstRecord;  // VIDEO_TS.IFO's record
  // Offset 68 in a directory skips the 34-byte "." and ".." records; within a record, 2 is the
  // sector, 10 the size, 25 the flags and 33 the name. For the size 0xFFFFFFFF, the file starts at
  // 20 * 2048 = 40960, and a 32-bit sum would wrap to 40959, inside the image.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    IsoRead expected;
  } cases[] = {
      {"no descriptor", [](auto& b) { b[testing::kIsoPvd + 1] = 'X'; }, IsoRead::NotIso},
      {"UDF alone", [](auto& b) { std::copy_n("BEA01", 5, b.begin() + testing::kIsoPvd + 1); },
       IsoRead::NoVideoTs},
      {"only a terminator", [](auto& b) { b[testing::kIsoPvd] = 255; }, IsoRead::NotIso},
      {"blocks of 512 bytes", [](auto& b) { PutLe16(b.data(), testing::kIsoPvd + 128, 512); },
       IsoRead::NotIso},
      {"shorter than its descriptors", [](auto& b) { b.resize(16 * 2048 + 100); }, IsoRead::NotIso},
      {"root past the end",
       [](auto& b) { testing::PutBoth32(b, testing::kIsoPvd + 156 + 2, 1000000); },
       IsoRead::BadImage},
      {"root of 2 GiB",
       [](auto& b) { testing::PutBoth32(b, testing::kIsoPvd + 156 + 10, 1u << 31); },
       IsoRead::BadImage},
      {"root of no bytes", [](auto& b) { testing::PutBoth32(b, testing::kIsoPvd + 156 + 10, 0); },
       IsoRead::BadImage},
      {"no VIDEO_TS", [](auto& b) { b[testing::kIsoRoot + 68 + 33] = 'X'; }, IsoRead::NoVideoTs},
      {"VIDEO_TS a file", [](auto& b) { b[testing::kIsoRoot + 68 + 25] = 0; }, IsoRead::NoVideoTs},
      {"a record shorter than its fields", [rec](auto& b) { b[rec] = 20; }, IsoRead::BadImage},
      {"a record past its directory's end",
       [](auto& b) { testing::PutBoth32(b, testing::kIsoRoot + 68 + 10, 100); }, IsoRead::BadImage},
      {"a name past its record", [rec](auto& b) { b[rec + 32] = 200; }, IsoRead::BadImage},
      {"a file past the end", [rec](auto& b) { testing::PutBoth32(b, rec + 10, 0xFFFFFFFF); },
       IsoRead::BadImage},
      {"a file starting past the end",
       [rec](auto& b) { testing::PutBoth32(b, rec + 2, 0x7FFFFFFF); }, IsoRead::BadImage},
      {"a file in pieces", [rec](auto& b) { b[rec + 25] = 0x80; }, IsoRead::BadImage},
  };
  for (const Case& c : cases) {
    // A fresh copy, so that the damage of one case doesn't carry into the next.
    auto image = good;
    c.spoil(image);
    EXPECT_EQ(List(image), c.expected) << c.what;
    EXPECT_TRUE(files.empty()) << c.what;
  }
  EXPECT_EQ(ListIsoVideoTs(io, dir / "missing.iso", files), IsoRead::CannotOpen);
}

TEST_F(IsoSource, AnIfoThatIsNoTitleSetsIsABadFormat) {
  auto disc = DiscFiles();
  disc[1].bytes = Filled(100, 0);  // shorter than the VTSI header, no identifier
  // Listing succeeds since it doesn't judge an IFO's content; only reading the title set does.
  ASSERT_EQ(List(MakeIso(disc)), IsoRead::Ok);
  ExtractionSources sources;
  EXPECT_EQ(ReadIsoTitleSet(io, path, files, 1, sources), TitleSetRead::BadFormat);
  EXPECT_TRUE(sources.InputFiles.empty());
}

}  // namespace
}  // namespace brisalto::extract
