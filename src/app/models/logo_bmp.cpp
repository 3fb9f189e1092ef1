/*
 * Turns the bytes of a bitmap file into the logo's colour table and pixel indexes, and those into
 * 32-bit pixels for drawing. ReadLogoBmp fetches the bytes and lets ApplyLogoBmp work on a copy of
 * the image, starting from whatever the caller's image holds, such as the grey of InitialLogo.
 */
#include "app/models/logo_bmp.h"

#include <algorithm>
#include <cstring>

#include "platform/endian.h"

namespace brisalto::app {

namespace {

// Offsets of the fields used.
constexpr size_t kType = 0;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kCompression = 30;
constexpr size_t kColoursUsed = 46;
constexpr size_t kColourTable = 54;
constexpr size_t kEntryBytes = 4;

int32_t GetLeS32(const uint8_t* p, size_t off) { return static_cast<int32_t>(GetLe32(p, off)); }

}  // namespace

std::vector<uint32_t> LogoImage::ToRgb32() const {
  // One byte is one pixel here, so the byte count is also the number of 32-bit pixels.
  std::vector<uint32_t> out(kLogoPixelBytes);
  for (int y = 0; y < kLogoHeight; ++y) {
    // The bitmap holds its bottom row first.
    const uint8_t* row = pixels.data() + static_cast<size_t>(kLogoHeight - 1 - y) * kLogoWidth;
    uint32_t* dst = out.data() + static_cast<size_t>(y) * kLogoWidth;
    for (int x = 0; x < kLogoWidth; ++x) dst[x] = 0xFF000000u | palette[row[x]];
  }
  return out;
}

LogoImage InitialLogo() {
  LogoImage image;
  // Entry 192 becomes 0x00C0C0C0, the grey that the fill below points every pixel at.
  for (uint32_t i = 0; i < kLogoColours; ++i) image.palette[i] = (i << 16) | (i << 8) | i;
  image.pixels.fill(192);
  return image;
}

LogoRead ApplyLogoBmp(std::span<const uint8_t> bytes, LogoImage& image) {
  if (bytes.size() < kBmpHeaderBytes) return LogoRead::TooShort;
  const uint8_t* p = bytes.data();
  if (p[kType] != 'B' || p[kType + 1] != 'M') return LogoRead::NotBmp;
  const uint32_t compression = GetLe32(p, kCompression);
  if (compression != 0 && compression != 1) return LogoRead::BadCompression;

  uint32_t colours = GetLe32(p, kColoursUsed);
  if (colours == 0 || colours > kLogoColours) colours = kLogoColours;
  // The pixels start after the table the header announces, even if the file ends inside it: 16
  // colours put them at 54 + 64 = 118.
  const size_t table_end = kColourTable + kEntryBytes * colours;
  // The size check at the top keeps this subtraction from wrapping below zero; a partial last
  // entry is dropped by the division.
  const size_t entries_present =
      std::min<size_t>(colours, (bytes.size() - kColourTable) / kEntryBytes);
  for (size_t i = 0; i < entries_present; ++i) {
    const uint8_t* e = p + kColourTable + kEntryBytes * i;
    image.palette[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
  }

  // Rows are copied as stored, whatever their length, into the 64,000 bytes.
  const int64_t width = GetLeS32(p, kWidth);
  const int64_t height = GetLeS32(p, kHeight);
  // A width of 318 gives rows of 320 bytes. The 64-bit type holds the product with any 32-bit
  // height without overflow.
  const int64_t row_bytes = (width + 3) / 4 * 4;
  int64_t wanted = 0;
  if (row_bytes > 0 && height > 0)
    wanted = std::min<int64_t>(row_bytes * height, static_cast<int64_t>(kLogoPixelBytes));
  if (wanted > 0 && bytes.size() > table_end) {
    const size_t got = std::min<size_t>(static_cast<size_t>(wanted), bytes.size() - table_end);
    std::memcpy(image.pixels.data(), p + table_end, got);
  }
  return LogoRead::Applied;
}

LogoRead ReadLogoBmp(platform::Io& io, const std::string& path, LogoImage& image) {
  platform::File file;
  if (!file.Open(io, path, platform::OpenMode::Read)) return LogoRead::Missing;
  std::vector<uint8_t> bytes(kLogoFileMaxBytes);
  const long long got = file.Read(bytes.data(), bytes.size());
  file.Close();
  // A read error is not a short file: nothing read from it is trusted.
  if (got < 0) return LogoRead::ReadError;
  bytes.resize(static_cast<size_t>(got));
  // Working on a copy keeps the caller's image whole until the result is known.
  LogoImage read = image;
  const LogoRead r = ApplyLogoBmp(bytes, read);
  if (r == LogoRead::Applied) image = read;
  return r;
}

}  // namespace brisalto::app
