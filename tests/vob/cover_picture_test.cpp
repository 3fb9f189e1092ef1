#include "vob/cover_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "vob/pack.h"
#include "vob/still_picture.h"

namespace brisalto::vob {
namespace {

// A smooth gradient with a few hard edges: what a cover looks like to the encoder.
std::vector<uint8_t> Cover(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = ((x / 40 + y / 40) % 2) ? 220 : 30;
    }
  return rgb;
}

// The 4-bit aspect_ratio_information of the sequence header.
int AspectCode(const std::vector<uint8_t>& es) { return es[7] >> 4; }

TEST(CoverPicture, IntraPictureFitsTheFirstVobuAtEitherAspect) {
  PictureEncoder enc;
  if (!enc.available()) GTEST_SKIP() << "FFmpeg's libraries are not installed";
  const std::vector<uint8_t> rgb = Cover(600, 600);
  for (auto [aspect, code] : {std::pair{PictureAspect::Standard, 2}, {PictureAspect::Wide, 3}}) {
    const EncodedPicture p = enc.FromRgb(rgb.data(), 600, 600, aspect);
    ASSERT_TRUE(p.ok()) << static_cast<int>(p.fault);
    ASSERT_GE(p.stream.size(), 12u);
    EXPECT_LE(p.stream.size(), MaxPictureStreamBytes());
    EXPECT_EQ(std::vector<uint8_t>(p.stream.begin(), p.stream.begin() + 4),
              (std::vector<uint8_t>{0, 0, 1, 0xB3}));
    // 720 × 480
    EXPECT_EQ((p.stream[4] << 4) | (p.stream[5] >> 4), 720);
    EXPECT_EQ(((p.stream[5] & 0x0F) << 8) | p.stream[6], 480);
    EXPECT_EQ(AspectCode(p.stream), code);
    EXPECT_EQ(std::vector<uint8_t>(p.stream.end() - 4, p.stream.end()),
              (std::vector<uint8_t>{0, 0, 1, 0xB7}));
    EXPECT_GE(p.quantiser, 2);
  }
}

}  // namespace
}  // namespace brisalto::vob
