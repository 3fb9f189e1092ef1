/*
 * Checks the code page 932 helpers on characters whose second byte is 0x5C, the same value as a
 * backslash. Byte classification comes first, then the path and prefix functions that must respect
 * it, then conversion to and from UTF-8. A last test covers how message fields are filled.
 */
#include "text/sjis.h"

#include <gtest/gtest.h>

#include "text/messages.h"

namespace brisalto::text {
namespace {

TEST(Sjis, ClassifiesBytePositions) {
  // "A", then 表 (0x95 0x5C: its trail byte is a backslash), then "\".
  std::string s = "A\x95\x5C\\";
  EXPECT_EQ(PositionClass(s, 0), BytePos::Single);
  EXPECT_EQ(PositionClass(s, 1), BytePos::Lead);
  EXPECT_EQ(PositionClass(s, 2), BytePos::Trail);
  EXPECT_EQ(PositionClass(s, 3), BytePos::Single);
  // Lead bytes lie in 0x81 to 0x9F and 0xE0 to 0xFC; the edges are tested from both sides.
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_TRUE(IsLeadByte(0x9F));
  EXPECT_TRUE(IsLeadByte(0xE0));
  EXPECT_TRUE(IsLeadByte(0xFC));
  EXPECT_FALSE(IsLeadByte(0xA0));
  EXPECT_FALSE(IsLeadByte(0xFD));
}

TEST(Sjis, TrailByteBackslashIsNotAPathSeparator) {
  EXPECT_EQ(EnsureTrailingBackslashSjis(""), "\\");
  // The path ends in byte 0x5C, but as half of 表, so a separator is still added.
  EXPECT_EQ(EnsureTrailingBackslashSjis("C:\\\x95\x5C"), "C:\\\x95\x5C\\");
  EXPECT_EQ(EnsureTrailingBackslashSjis("C:\\DIR\\"), "C:\\DIR\\");
  EXPECT_EQ(EnsureTrailingBackslashSjis("C:\\DIR"), "C:\\DIR\\");
}

TEST(Sjis, PrefixNeverSplitsACharacter) {
  // The literal is split because "\x5Cc" would read the c as another hex digit.
  std::string s =
      "ab\x95\x5C"
      "c";
  // Three bytes would cut 表 in half, so the prefix shrinks to "ab".
  EXPECT_EQ(SjisPrefixLength(s, 3), 2u);
  EXPECT_EQ(SjisPrefixLength(s, 4), 4u);
  EXPECT_EQ(SjisPrefixLength(s, 100), 5u);
}

TEST(Sjis, ConvertsBothWays) {
  std::string utf8 = "表示ﾃｽﾄ";
  bool ok = false;
  std::string sjis = Utf8ToCp932(utf8, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(sjis, "\x95\x5C\x8E\xA6\xC3\xBD\xC4");
  EXPECT_EQ(Cp932ToUtf8(sjis), utf8);
  std::u32string u = Cp932ToUtf32(sjis);
  ASSERT_EQ(u.size(), 5u);
  EXPECT_EQ(u[0], U'表');
  // ok is still true from above, so the call itself must clear it.
  Cp932ToUtf8("\x81", &ok);  // a lone lead byte
  EXPECT_FALSE(ok);
}

TEST(Messages, FillsFieldsInOrder) {
  EXPECT_EQ(Fill(BuildResultMessage(30, text::Language::Japanese), {"a.atr", "12", "line", "why"}),
            "字幕ファイルの記述が正しくありません.\n\nファイル名：\n\"a."
            "atr\"\n\n行番号＝12：\n\"line\"\nwhy");
  EXPECT_EQ(BuildResultMessage(99, text::Language::Japanese), "不明のエラーが発生しました.");
  EXPECT_EQ(TemplateProbeMessage(2, text::Language::Japanese),
            BuildResultMessage(24, text::Language::Japanese));
  EXPECT_EQ(WaveAddMessage(14, 0, "/a.wav", text::Language::Japanese),
            "\"/a.wav\" "
            "は使用できないファイル形式です（20分以上のWAVE）.\nファイルの読み込みを中止します.");
  EXPECT_EQ(Fill("100%% %s", {"x"}), "100% x");
}

}  // namespace
}  // namespace brisalto::text
