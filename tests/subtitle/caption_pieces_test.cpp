// Caption files read the way the fuzz target found them to go wrong: the bytes inline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subtitle/captions.h"

namespace brisalto::subtitle {
namespace {

int Parse(const std::string& bytes, CaptionState& state) {
  std::vector<uint8_t> v(bytes.begin(), bytes.end());
  return ParseCaptionBytes(v, "/music/track.atr", state);
}

// A 254-byte piece that ends where a lone CR follows: the CR and the byte after it both
// belong to the next line (the byte after the CR was dropped).
TEST(CaptionPieces, LoneCrAfterA254BytePieceKeepsTheNextByte) {
  CaptionState state;
  const std::string comment = "@@" + std::string(252, 'c');
  ASSERT_EQ(Parse("@START\n@TIME 1\n" + comment + "\rb\nz\n", state), kCaptionsOk);
  ASSERT_EQ(state.result.lines.size(), 2u);
  EXPECT_EQ(state.result.lines[0].Text, "\rb");
  EXPECT_EQ(state.result.lines[1].Text, "z");
}

}  // namespace
}  // namespace brisalto::subtitle
