/*
 * Checks a reader that copies the palette and pixels of an 8-bit BMP file into a logo image. Bmp
 * builds such a file in memory with chosen header fields, Expected builds the image that should
 * result, and the table test writes each file, reads it back and compares the two. Both sides take
 * their values from Bmp::Colour and Bmp::Pixel, so a changed pattern stays in step. The later
 * tests cover a missing file, a read error and the conversion to 32-bit colours.
 */
#include "app/models/logo_bmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/endian.h"
#include "support/test_support.h"

namespace brisalto::app {
namespace {

using testing::TempDir;

// A LOGO.BMP as a paint program writes it, with the fields the reader looks at chosen.
struct Bmp {
  int32_t width = 320;
  int32_t height = 200;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  size_t table_entries = 256;  // entries written
  // The default is 320 × 200 at one byte per pixel.
  size_t pixel_bytes = 64000;  // pixel bytes written
  char type[2] = {'B', 'M'};
  uint32_t data_offset = 0;  // 0: where the pixels are
  uint32_t header_size = 40;

  // Entry i: blue i, green 255 − i, red i ^ 0x5A.
  static uint32_t Colour(size_t i) {
    // The result has the form 0x00RRGGBB; entry 1, for instance, is 0x5BFE01.
    return (uint32_t{static_cast<uint8_t>(i ^ 0x5A)} << 16) |
           (uint32_t{static_cast<uint8_t>(255 - i)} << 8) | static_cast<uint8_t>(i);
  }
  // Adding the row number i / 320 shifts the pattern from row to row: pixel 320 is (2240 + 1) mod
  // 256 = 193.
  static uint8_t Pixel(size_t i) { return static_cast<uint8_t>(i * 7 + i / 320); }

  std::vector<uint8_t> Bytes() const {
    // Zero-filled, so header fields not set below stay 0, as does the fourth byte of each colour
    // entry. The default file has 54 + 1024 + 64000 = 65078 bytes.
    std::vector<uint8_t> b(54 + 4 * table_entries + pixel_bytes);
    b[0] = static_cast<uint8_t>(type[0]);
    b[1] = static_cast<uint8_t>(type[1]);
    PutLe32(b.data(), 2, static_cast<uint32_t>(b.size()));
    PutLe32(b.data(), 10,
            data_offset ? data_offset : static_cast<uint32_t>(54 + 4 * table_entries));
    PutLe32(b.data(), 14, header_size);
    // A negative size keeps its bit pattern in the cast: a height of -200 is stored as 0xFFFFFF38.
    PutLe32(b.data(), 18, static_cast<uint32_t>(width));
    PutLe32(b.data(), 22, static_cast<uint32_t>(height));
    PutLe16(b.data(), 26, 1);
    PutLe16(b.data(), 28, 8);
    PutLe32(b.data(), 30, compression);
    PutLe32(b.data(), 46, colours_used);
    for (size_t i = 0; i < table_entries; ++i) {
      const uint32_t c = Colour(i);
      b[54 + 4 * i] = static_cast<uint8_t>(c);
      b[54 + 4 * i + 1] = static_cast<uint8_t>(c >> 8);
      b[54 + 4 * i + 2] = static_cast<uint8_t>(c >> 16);
    }
    // The pixels follow the table directly, whatever data_offset claims.
    for (size_t i = 0; i < pixel_bytes; ++i) b[54 + 4 * table_entries + i] = Pixel(i);
    return b;
  }
};

// The image expected after reading: colours below `colours` and pixels below `pixels`
// from the file, the rest as initially.
LogoImage Expected(size_t colours, size_t pixels) {
  // Starting from the initial logo lets the comparison also catch bytes that the reader should
  // have left alone.
  LogoImage image = InitialLogo();
  for (size_t i = 0; i < colours; ++i) image.palette[i] = Bmp::Colour(i);
  for (size_t i = 0; i < pixels; ++i) image.pixels[i] = Bmp::Pixel(i);
  return image;
}

TEST(LogoBmp, FileCases) {
  struct Case {
    const char* what;
    Bmp bmp;
    long cut;  // file cut to this many bytes (-1: whole)
    LogoRead result;
    size_t colours;
    size_t pixels;
  };
  auto with = [](auto change) {
    Bmp b;
    change(b);
    return b;
  };
  // The narrow picture has rows of 98 bytes padded to 100, and its 100 × 200 = 20000 bytes go into
  // the image one after another. The cut at 54 + 4 * 10 + 3 leaves ten whole colour entries and a
  // part of the eleventh, which is not applied.
  const Case cases[] = {
      {"full logo", Bmp{}, -1, LogoRead::Applied, 256, 64000},
      {"16 colours used", with([](Bmp& b) { b.colours_used = 16, b.table_entries = 16; }), -1,
       LogoRead::Applied, 16, 64000},
      {"more than 256 colours used", with([](Bmp& b) { b.colours_used = 300; }), -1,
       LogoRead::Applied, 256, 64000},
      {"a larger picture",
       with([](Bmp& b) { b.width = 640, b.height = 400, b.pixel_bytes = 256000; }), -1,
       LogoRead::Applied, 256, 64000},
      {"a narrow picture, copied as stored",
       with([](Bmp& b) { b.width = 98, b.pixel_bytes = 20000; }), -1, LogoRead::Applied, 256,
       20000},
      {"the pixel data offset and the header size are not looked at", with([](Bmp& b) {
         // The pixels really start at 54 + 4 × 16 = 118, and the reader is expected to find them
         // there despite the 1078.
         b.colours_used = 16, b.table_entries = 16, b.data_offset = 1078, b.header_size = 124;
       }),
       -1, LogoRead::Applied, 16, 64000},
      {"short rows", with([](Bmp& b) { b.pixel_bytes = 1000; }), -1, LogoRead::Applied, 256, 1000},
      {"no pixel rows", with([](Bmp& b) { b.height = 0; }), -1, LogoRead::Applied, 256, 0},
      {"a top-down height", with([](Bmp& b) { b.height = -200; }), -1, LogoRead::Applied, 256, 0},
      {"a negative width", with([](Bmp& b) { b.width = -320; }), -1, LogoRead::Applied, 256, 0},
      {"run-length compression is taken as stored", with([](Bmp& b) { b.compression = 1; }), -1,
       LogoRead::Applied, 256, 64000},
      {"truncated in the colour table", Bmp{}, 54 + 4 * 10 + 3, LogoRead::Applied, 10, 0},
      {"truncated in the headers", Bmp{}, 53, LogoRead::TooShort, 0, 0},
      {"empty file", Bmp{}, 0, LogoRead::TooShort, 0, 0},
      {"no BM", with([](Bmp& b) { b.type[0] = 'M', b.type[1] = 'B'; }), -1, LogoRead::NotBmp, 0, 0},
      {"compression 2", with([](Bmp& b) { b.compression = 2; }), -1, LogoRead::BadCompression, 0,
       0},
      {"compression 3", with([](Bmp& b) { b.compression = 3; }), -1, LogoRead::BadCompression, 0,
       0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bmp.Bytes();
    // A cut of 0 is a real case, the empty file, so whole is marked by a negative value.
    if (c.cut >= 0) bytes.resize(static_cast<size_t>(c.cut));
    const std::string path = dir / "LOGO.BMP";
    testing::WriteBytes(path, bytes);
    platform::Io io;
    LogoImage image = InitialLogo();
    EXPECT_EQ(ReadLogoBmp(io, path, image), c.result) << c.what;
    EXPECT_TRUE(image == Expected(c.colours, c.pixels)) << c.what;
    EXPECT_EQ(io.Calls(platform::IoOp::Open), 1) << c.what;
  }
}

TEST(LogoBmp, MissingFileAndReadErrorLeaveTheImage) {
  TempDir dir;
  platform::Io io;
  LogoImage image = InitialLogo();
  EXPECT_EQ(ReadLogoBmp(io, dir / "LOGO.BMP", image), LogoRead::Missing);
  EXPECT_FALSE(LogoFileUsed(LogoRead::Missing));
  testing::WriteBytes(dir / "LOGO.BMP", Bmp{}.Bytes());
  // The fault hits one read: the next call with this Io fails and the one after it succeeds.
  io.InjectFault(platform::IoOp::Read, 1);
  EXPECT_EQ(ReadLogoBmp(io, dir / "LOGO.BMP", image), LogoRead::ReadError);
  EXPECT_TRUE(image == InitialLogo());
  EXPECT_EQ(ReadLogoBmp(io, dir / "LOGO.BMP", image), LogoRead::Applied);
  EXPECT_TRUE(LogoFileUsed(LogoRead::Applied));
}

TEST(LogoBmp, RgbImageIsTopRowFirst) {
  LogoImage image = InitialLogo();
  image.palette[1] = 0x123456;
  image.palette[2] = 0xABCDEF;
  image.pixels[0] = 1;                    // bottom row, left
  image.pixels[kLogoPixelBytes - 1] = 2;  // top row, right
  const std::vector<uint32_t> rgb = image.ToRgb32();
  ASSERT_EQ(rgb.size(), kLogoPixelBytes);
  // Pixels are stored bottom row first and the result is top row first, so stored pixel 0 lands at
  // the start of the last row. The top byte is set to 0xFF.
  EXPECT_EQ(rgb[static_cast<size_t>(kLogoHeight - 1) * kLogoWidth], 0xFF123456u);
  EXPECT_EQ(rgb[kLogoWidth - 1], 0xFFABCDEFu);
  EXPECT_EQ(rgb[1], 0xFFC0C0C0u);  // the initial light grey
}

}  // namespace
}  // namespace brisalto::app
