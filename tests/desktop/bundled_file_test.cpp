#include "app/bundled_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/models/logo_bmp.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteText;

const std::vector<uint8_t> kBytes = {'<', 'h', 't', 'm', 'l', '>', 0, 255, '\n'};

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(EnsureBundledFile, WritesAMissingFileWholeAndLeavesNoTemporary) {
  for (const std::vector<uint8_t>& bytes : {kBytes, std::vector<uint8_t>{}}) {
    TempDir dir;
    platform::Io io;
    EXPECT_EQ(EnsureBundledFile(io, dir / "README.HTM", bytes), BundledResult::Written);
    EXPECT_EQ(ReadBytes(dir / "README.HTM"), bytes);
    EXPECT_FALSE(Exists(dir / "README.HTM.part"));
  }
}

// Whatever the path already names is the user's: a file, a folder, a link to a file
// elsewhere, a link to nowhere. None is followed or replaced.
TEST(EnsureBundledFile, LeavesAnythingAlreadyThereAlone) {
  TempDir dir;
  platform::Io io;
  WriteText(dir / "mine.htm", "my own help");
  WriteText(dir / "elsewhere", "not to be touched");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  for (const char* name : {"mine.htm", "folder", "link", "dangling"})
    EXPECT_EQ(EnsureBundledFile(io, dir / name, kBytes), BundledResult::Present) << name;
  EXPECT_EQ(Text(ReadBytes(dir / "mine.htm")), "my own help");
  EXPECT_EQ(Text(ReadBytes(dir / "elsewhere")), "not to be touched");
  EXPECT_FALSE(Exists(dir / "nowhere"));
  EXPECT_EQ(io.Calls(platform::IoOp::Open), 0);
}

// A temporary name left by an earlier run, even one that is a link to another file, is
// replaced by a fresh file: the link's target is not written through.
TEST(EnsureBundledFile, ReplacesALeftoverTemporaryWithoutFollowingIt) {
  TempDir dir;
  platform::Io io;
  WriteText(dir / "victim", "keep");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "LOGO.BMP.part").c_str()), 0);
  EXPECT_EQ(EnsureBundledFile(io, dir / "LOGO.BMP", kBytes), BundledResult::Written);
  EXPECT_EQ(ReadBytes(dir / "LOGO.BMP"), kBytes);
  EXPECT_EQ(Text(ReadBytes(dir / "victim")), "keep");
  EXPECT_FALSE(Exists(dir / "LOGO.BMP.part"));
}

// A failed open, write or close is a failure, and leaves neither a short file under the
// name (which would count as present for good) nor the temporary.
TEST(EnsureBundledFile, AFailedWriteLeavesNothing) {
  struct Case {
    platform::IoOp op;
    platform::FaultKind kind;
  };
  for (const Case c : {Case{platform::IoOp::Open, platform::FaultKind::Eio},
                       Case{platform::IoOp::Write, platform::FaultKind::NoSpace},
                       Case{platform::IoOp::Write, platform::FaultKind::Short},
                       Case{platform::IoOp::Close, platform::FaultKind::Eio}}) {
    TempDir dir;
    platform::Io io;
    io.InjectFault(c.op, 1, c.kind);
    EXPECT_EQ(EnsureBundledFile(io, dir / "README.HTM", kBytes), BundledResult::Failed)
        << static_cast<int>(c.op);
    EXPECT_FALSE(Exists(dir / "README.HTM"));
    EXPECT_FALSE(Exists(dir / "README.HTM.part"));
  }
  TempDir dir;
  platform::Io io;
  EXPECT_EQ(EnsureBundledFile(io, dir / "missing/README.HTM", kBytes), BundledResult::Failed);
}

TEST(EnsureBundledFiles, MakesSubFoldersButDoesNotWriteThroughALinkedOne) {
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G'};
  const BundledFile files[] = {{"README.HTM", kBytes}, {"help/main_window.png", png}};
  {
    TempDir dir;
    platform::Io io;
    EXPECT_TRUE(EnsureBundledFiles(io, dir.path(), files));
    EXPECT_EQ(ReadBytes(dir / "help/main_window.png"), png);
    // A second call finds everything present.
    EXPECT_TRUE(EnsureBundledFiles(io, dir.path(), files));
  }
  TempDir dir, other;
  platform::Io io;
  ASSERT_EQ(::symlink(other.path().c_str(), (dir / "help").c_str()), 0);
  EXPECT_FALSE(EnsureBundledFiles(io, dir.path(), files));
  EXPECT_EQ(ReadBytes(dir / "README.HTM"), kBytes);
  EXPECT_FALSE(Exists(other / "main_window.png"));
}

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The logo is what the logo dialog reads: "BM", a 40-byte header, 320 × 200 at 8 bits
// per pixel, uncompressed, 256 colours, the table right after the header and 64,000
// pixel bytes after it.
TEST(BundledFiles, LogoHasTheLogoDialogsLayout) {
  const std::span<const uint8_t> logo = FindBundledFile("LOGO.BMP");
  ASSERT_EQ(logo.size(), 54u + 1024u + 64000u);
  EXPECT_EQ(logo[0], 'B');
  EXPECT_EQ(logo[1], 'M');
  EXPECT_EQ(Le32(logo, 10), 1078u);
  EXPECT_EQ(Le32(logo, 14), 40u);
  EXPECT_EQ(Le32(logo, 18), 320u);
  EXPECT_EQ(Le32(logo, 22), 200u);
  EXPECT_EQ(logo[26] | logo[27] << 8, 1);
  EXPECT_EQ(logo[28] | logo[29] << 8, 8);
  EXPECT_EQ(Le32(logo, 30), 0u);
  EXPECT_EQ(Le32(logo, 46), 256u);
  EXPECT_EQ(std::vector<uint8_t>(logo.begin(), logo.end()),
            ReadBytes(std::string(BRISALTO_SOURCE_DIR) + "/src/resources/LOGO.BMP"));
}

// Read by the logo dialog's own reader, the bundled logo replaces the whole initial bitmap:
// all 256 colours and all 64,000 pixels are the file's, and the picture is not a plain one.
TEST(BundledFiles, LogoReadsWholeThroughTheLogoReader) {
  const std::span<const uint8_t> logo = FindBundledFile("LOGO.BMP");
  LogoImage image = InitialLogo();
  ASSERT_EQ(ApplyLogoBmp(logo, image), LogoRead::Applied);
  for (size_t i = 0; i < kLogoColours; ++i) {
    const uint32_t rgb = logo[54 + 4 * i + 2] << 16 | logo[54 + 4 * i + 1] << 8 | logo[54 + 4 * i];
    ASSERT_EQ(image.palette[i], rgb) << "colour " << i;
  }
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), logo.begin() + 1078));
  std::set<uint8_t> used(image.pixels.begin(), image.pixels.end());
  EXPECT_GT(used.size(), 200u);
}

// The help document is UTF-8 and says so, and every picture it shows is bundled as a PNG
// (a picture named in the text but missing from src/resources/help/ shows as broken).
TEST(BundledFiles, HelpDocumentAndEveryPictureItShows) {
  const std::span<const uint8_t> html = FindBundledFile("README.HTM");
  ASSERT_FALSE(html.empty());
  const std::string text(html.begin(), html.end());
  EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(text.find("lang=\"ja\""), std::string::npos);
  EXPECT_NE(text.find("lang=\"en\""), std::string::npos);
  // Valid UTF-8: every lead byte has its continuation bytes.
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    ASSERT_NE(n, 0u) << "at byte " << i;
    for (size_t k = 1; k < n; ++k)
      ASSERT_EQ(static_cast<unsigned char>(text[i + k]) >> 6, 2u) << "at byte " << i;
    i += n;
  }
  std::set<std::string> shown;
  const std::regex img("src=\"(help/[^\"]+)\"");
  for (std::sregex_iterator it(text.begin(), text.end(), img), end; it != end; ++it)
    shown.insert((*it)[1]);
  EXPECT_GE(shown.size(), 3u);
  for (const std::string& path : shown) {
    const std::span<const uint8_t> png = FindBundledFile(path);
    ASSERT_GE(png.size(), 8u) << path << " is not bundled";
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0) << path;
  }
  EXPECT_TRUE(FindBundledFile("help/none.png").empty());
}

}  // namespace
}  // namespace brisalto::app
