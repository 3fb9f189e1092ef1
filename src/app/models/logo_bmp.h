// The start-up logo: a 320 × 200 bitmap of 8-bit colour indexes with a 256-entry colour
// table, and the reading of LOGO.BMP from the program folder into it. LOGO.BMP is outside
// input: only what lies within the bytes read is used, and every header field is taken
// as the bitmap's own dimensions dictate, not as the file claims.
//
// The file is used as far as this much of its layout:
//   0   "BM"
//   14  the information header, taken to be 40 bytes whatever its size field says
//   18  width: the length of a pixel row, (width + 3) / 4 × 4 bytes
//   22  height: the number of pixel rows
//   30  compression: 0 or 1, else the file is not used
//   46  colours used: the entries of the colour table, 0 or more than 256 meaning 256
//   54  the colour table, 4 bytes an entry (blue, green, red, reserved)
//   then the pixel rows, bottom row first, copied into the bitmap byte for byte as stored
//   (not decoded, not re-wrapped to 320-byte rows), at most the bitmap's 64,000 bytes.
// The offset of the pixel data, the planes, the bit count and the resolutions are not
// looked at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"

namespace brisalto::app {

constexpr int kLogoWidth = 320;
constexpr int kLogoHeight = 200;
constexpr size_t kLogoPixelBytes = static_cast<size_t>(kLogoWidth) * kLogoHeight;  // 64,000
constexpr size_t kLogoColours = 256;
constexpr size_t kBmpHeaderBytes = 54;  // file header 14 + information header 40
// The most of a LOGO.BMP that can matter: headers, a full colour table, a full bitmap.
constexpr size_t kLogoFileMaxBytes = kBmpHeaderBytes + 4 * kLogoColours + kLogoPixelBytes;
// How long the logo is shown at start-up.
constexpr int kLogoShowMilliseconds = 2000;

// The logo bitmap as the logo window draws it, unscaled at its client origin.
struct LogoImage {
  // Colour indexes, 320 to a row, bottom row first (as a bottom-up bitmap holds them).
  std::array<uint8_t, kLogoPixelBytes> pixels{};
  // 0x00RRGGBB.
  std::array<uint32_t, kLogoColours> palette{};

  // The picture as 32-bit pixels 0xFFRRGGBB, top row first, 320 to a row (the layout of
  // a Format_RGB32 image of 320 × 200).
  std::vector<uint32_t> ToRgb32() const;
  bool operator==(const LogoImage&) const = default;
};

// The bitmap before LOGO.BMP is read, which the window shows without a usable file: a
// grey ramp as the colour table (entry i = red, green and blue i) and every pixel
// index 192, the light grey of the dialogs.
LogoImage InitialLogo();

enum class LogoRead {
  Applied,         // the file's colour table and pixels (as far as present) are in the image
  Missing,         // no such file, or it cannot be opened
  ReadError,       // an I/O error while reading: nothing of the file is used
  TooShort,        // shorter than the two headers: nothing is used
  NotBmp,          // the type is not "BM": nothing is used
  BadCompression,  // compression neither 0 nor 1: nothing is used
};

// The logo window appears for two seconds in every case; this only says whether the
// file's content replaced the initial one.
constexpr bool LogoFileUsed(LogoRead r) { return r == LogoRead::Applied; }

// Reads `bytes` (the start of a LOGO.BMP, up to kLogoFileMaxBytes of it) over `image`:
// colours 0 to n − 1 from the n table entries present in full, then the pixel bytes
// that follow the table, as many as there are, up to min(row length × height, 64,000).
// Short rows keep what was read; the rest of the image keeps its content. A negative
// width or height reads no pixels.
LogoRead ApplyLogoBmp(std::span<const uint8_t> bytes, LogoImage& image);

// Reads LOGO.BMP at `path` through `io` over `image` as ApplyLogoBmp does; with any
// result other than Applied the image is as it was.
LogoRead ReadLogoBmp(platform::Io& io, const std::string& path, LogoImage& image);

}  // namespace brisalto::app
