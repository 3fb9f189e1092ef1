// A VOB's subtitle pages as ffmpeg shows them: the still picture repeated at 10 frames a
// second, the DVD subtitle stream laid over it with the key colours as its palette (code
// 0 black, 1 red, 2 green, 3 blue), and the frames at the asked seconds read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brisalto::testing {

constexpr int kFrameWidth = 720;
constexpr int kFrameHeight = 480;
constexpr size_t kFrameBytes = size_t{kFrameWidth} * kFrameHeight * 3;

// Frames (RGB24, 720 × 480) at `seconds` (whole tenths) from the start of `vob`, in
// order; with `png_pattern` ("…/name_%d.png") also written as PNG files. Empty when
// ffmpeg fails, with its complaint in `err`.
inline std::vector<uint8_t> SubtitleFrames(const std::string& vob,
                                           const std::vector<double>& seconds,
                                           const std::string& png_pattern = "",
                                           std::string* err = nullptr) {
  std::string select;
  double last = 0;
  for (double s : seconds) {
    if (!select.empty()) select += "+";
    select += "eq(n\\," + std::to_string(static_cast<int>(s * 10 + 0.5)) + ")";
    last = s > last ? s : last;
  }
  // The still is one frame at 29.97 a second: repeated for a little past the last one.
  const int loops = static_cast<int>(last * 30) + 60;
  const std::string graph = "[0:v:0]loop=loop=" + std::to_string(loops) +
                            ":size=1,fps=10,format=rgb24[pic];[pic][0:s:0]overlay=format=rgb,"
                            "format=rgb24,select='" +
                            select + "'[v]";
  const std::string decode =
      "ffmpeg -nostdin -v error -y -palette "
      "000000,ff0000,00ff00,0000ff,0,0,0,0,0,0,0,0,0,0,0,0 -i " +
      Quote(vob) + " -filter_complex " + Quote(graph) + " -map '[v]' -fps_mode passthrough ";
  const std::string raw = vob + ".frames.rgb";
  std::string out;
  if (RunCommand(decode + "-f rawvideo " + Quote(raw), &out, err) != 0) return {};
  if (!png_pattern.empty() && RunCommand(decode + Quote(png_pattern), &out, err) != 0) return {};
  std::vector<uint8_t> frames = ReadBytes(raw);
  if (frames.size() != seconds.size() * kFrameBytes) return {};
  return frames;
}

// Pixels of one frame by colour: [0] black, [1] red, [2] green, [3] blue (each channel
// at least 128 for its own colour, below 64 for the others), [4] anything else.
struct FrameColours {
  int count[5] = {0, 0, 0, 0, 0};
  // The rows holding red, green or blue pixels: top and bottom (-1 when none).
  int top = -1, bottom = -1;
  // The columns holding pixels of each colour: leftmost and rightmost (-1 when none).
  int left[4] = {-1, -1, -1, -1}, right[4] = {-1, -1, -1, -1};
};

inline FrameColours CountColours(const uint8_t* frame) {
  FrameColours c;
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint8_t* p = frame + (static_cast<size_t>(y) * kFrameWidth + x) * 3;
      int k = 4;
      if (p[0] < 64 && p[1] < 64 && p[2] < 64) k = 0;
      if (p[0] >= 128 && p[1] < 64 && p[2] < 64) k = 1;
      if (p[0] < 64 && p[1] >= 128 && p[2] < 64) k = 2;
      if (p[0] < 64 && p[1] < 64 && p[2] >= 128) k = 3;
      ++c.count[k];
      if (k >= 1 && k <= 3) {
        if (c.top < 0) c.top = y;
        c.bottom = y;
        if (c.left[k] < 0 || x < c.left[k]) c.left[k] = x;
        if (x > c.right[k]) c.right[k] = x;
      }
    }
  }
  return c;
}

}  // namespace brisalto::testing
