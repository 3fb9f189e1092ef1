// A picture from an image file (JPEG, PNG, WebP, or the front cover embedded in an audio
// file) made into the still MPEG-2 picture that a track's first VOBU carries in place of
// the black one: decoded, scaled into 720 × 480 with its display aspect kept (pillarboxed
// or letterboxed on black), converted to limited-range BT.601 and encoded as one intra
// frame small enough for the video packs VOBU 0 has room for. FFmpeg's libraries
// (libavformat, libavcodec, libswscale, libavutil) are mapped on first use: a program that
// never makes a picture never maps them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vob/pack.h"
#include "vob/still_picture.h"

namespace brisalto::vob {

enum class PictureAspect {
  Standard,  // 4:3
  Wide,      // 16:9, drawn for the anamorphic frame
};

// What an image may be: larger files or pictures are refused before they are decoded.
constexpr uint64_t kMaxPictureFileBytes = 64ull << 20;
constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = 40'000'000;

enum class PictureFault {
  None,
  LibrariesMissing,  // FFmpeg's libraries could not be loaded
  CannotOpen,        // missing, unreadable, or not a regular file
  TooLarge,          // more than kMaxPictureFileBytes, or a side above kMaxPictureSide
  NotAnImage,        // no picture could be found in the file
  NoCover,           // an audio file without an embedded picture
  Animated,          // more than one frame
  Damaged,           // the picture does not decode whole (truncated, corrupt)
  Unsupported,       // a pixel layout that cannot be shown (CMYK and the like)
  EncodeFailed,      // no MPEG-2 picture within the size VOBU 0 has room for
};

struct EncodedPicture {
  PictureFault fault = PictureFault::None;
  std::vector<uint8_t> stream;  // the elementary stream, sequence end included
  int quantiser = 0;            // the MPEG-2 quantiser scale it was coded with
  int source_width = 0, source_height = 0;
  bool ok() const { return fault == PictureFault::None; }
};

// The largest elementary stream the video packs of VOBU 0 can carry.
// The largest elementary stream `packs` video packs carry (the first with the picture's
// time stamps and buffer size); without an argument, all the packs VOBU 0 has room for.
size_t MaxPictureStreamBytes(int packs = kMaxPicturePacks);

class PictureEncoder {
 public:
  PictureEncoder();
  ~PictureEncoder();
  PictureEncoder(const PictureEncoder&) = delete;
  PictureEncoder& operator=(const PictureEncoder&) = delete;

  // FFmpeg's libraries are mapped and have every function used.
  bool available() const;
  // The picture of the image file `path`; with `embedded`, the front cover (the attached
  // picture) of the audio file `path` instead.
  EncodedPicture FromFile(const std::string& path, PictureAspect aspect, bool embedded = false);
  // The picture of the image (or the cover embedded in the audio file) `path` placed in the
  // 720 × 480 frame as FromFile places it, as full-range RGB (rows top down) in `rgb`; the
  // result says why it could not be (its stream stays empty).
  EncodedPicture RgbFromFile(const std::string& path, PictureAspect aspect, bool embedded,
                             std::vector<uint8_t>& rgb);
  // A picture from 8-bit RGB pixels (`width` × `height`, rows of 3 × width bytes), its
  // stream at most `max_bytes`. Pixels of 720 × 480 are the frame's own and fill it; any
  // other size is placed as an image file's picture is.
  EncodedPicture FromRgb(const uint8_t* rgb, int width, int height, PictureAspect aspect,
                         size_t max_bytes = MaxPictureStreamBytes());

  struct Libraries;

 private:
  std::unique_ptr<Libraries> lib_;
};

}  // namespace brisalto::vob
