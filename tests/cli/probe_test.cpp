#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace brisalto {
namespace {

using testing::MakeWave;
using testing::Quote;
using testing::RunCommand;
using testing::TempDir;
using testing::WriteBytes;

class ProbeCli : public ::testing::Test {
 protected:
  int Probe(const std::vector<std::string>& files, std::string* out, std::string* err = nullptr) {
    std::string cmd = "BRISALTO_LANG=ja BRISALTO_HOME=" + Quote(home.path()) + " " +
                      Quote(BRISALTO_CLI) + " probe";
    // Appended piece by piece: g++ 12 at -O3 takes `" " + Quote(f)` here for an overlapping
    // copy (-Werror=restrict).
    for (const std::string& f : files) {
      cmd += ' ';
      cmd += Quote(f);
    }
    return RunCommand(cmd, out, err);
  }
  TempDir home;
  TempDir tmp;
};

TEST_F(ProbeCli, ReportsCodeHeaderAndMessagePerFile) {
  // Samples are interleaved, so 96000 of them are one second of stereo and 192000 bytes. The 44100
  // samples of the next file are only 22050 frames, hence its 0.500 s.
  std::vector<int16_t> second(48000 * 2, 100);
  WriteBytes(tmp / "48k.wav", MakeWave(48000, 2, 16, second));
  WriteBytes(tmp / "441.wav", MakeWave(44100, 2, 16, std::vector<int16_t>(44100, 5)));
  WriteBytes(tmp / "mono.wav", MakeWave(48000, 1, 16, second));
  std::vector<uint8_t> riff = MakeWave(48000, 2, 16, {1, 2});
  // Only the case of the tag differs from a valid file, so the check must be case-sensitive.
  std::memcpy(riff.data(), "riff", 4);
  WriteBytes(tmp / "riff.wav", riff);
  WriteBytes(tmp / "short.wav", std::vector<uint8_t>(35, 0));
  WriteBytes(tmp / "long.wav", MakeWave(48000, 2, 16, {1, 2}));
  // The limit is 1230 s at 192000 bytes a second, or 236160000 bytes. Growing the file adds no
  // real audio, so the refusal follows from its size.
  std::filesystem::resize_file(tmp / "long.wav", 236160001);  // one byte over 20.5 minutes

  std::string out;
  EXPECT_EQ(Probe({tmp / "48k.wav", tmp / "441.wav"}, &out), 0);
  EXPECT_NE(out.find(tmp / "48k.wav" +
                     "\n  code      1\n  rate      48000\n  channels  2\n  bits      16\n"
                     "  DataSize  192000\n  duration  1.000 s\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(tmp / "441.wav" + "\n  code      0\n  rate      44100\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  DataSize  88200\n  duration  0.500 s\n"), std::string::npos) << out;

  const struct {
    const char* name;
    int code;
    const char* text;
  } refused[] = {
      {"mono.wav", 13,
       "\" は使用できないファイル形式です.\n            ファイルの読み込みを中止します."},
      {"riff.wav", 12, "\" は使用できないファイル形式です.\n"},
      {"short.wav", 11, "\" の読み込みでエラーが発生しました.\n"},
      {"missing.wav", 10, "\" の読み込みでエラーが発生しました.\n"},
      {"long.wav", 14, "\" は使用できないファイル形式です（20分以上のWAVE）.\n"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Probe({tmp / "48k.wav", tmp / r.name}, &out), 1);
    // The opening quote before the path is added here; the closing one starts each text in the
    // table.
    std::string want = tmp / r.name + "\n  code      " + std::to_string(r.code) +
                       "\n  message   \"" + tmp / r.name + r.text;
    EXPECT_NE(out.find(want), std::string::npos) << out;
  }
  // The output is that of the last run, so this line describes the overlong file, whose header is
  // still shown.
  EXPECT_NE(out.find("  format    tag 1, 48000 Hz, 2 channels, 16 bits\n"), std::string::npos);
}

// A file cut short is accepted with its header's length, and one warning line says how
// much of it is missing.
TEST_F(ProbeCli, AFileCutShortIsAcceptedWithAWarning) {
  std::vector<uint8_t> bytes = MakeWave(48000, 2, 16, std::vector<int16_t>(48000 * 2 * 5, 7));
  bytes.resize(1000);
  WriteBytes(tmp / "cut.wav", bytes);
  std::string out;
  EXPECT_EQ(Probe({tmp / "cut.wav"}, &out), 0);
  EXPECT_NE(out.find("  duration  5.000 s\n  warning   警告: " + tmp / "cut.wav" +
                     " は途中で切れています. ヘッダーの示す音声のうち 959044 バイト（4.995 秒）が"
                     "ありません. ある分だけを使います.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Probe({tmp / "cut.wav"}, &out), 0);
  WriteBytes(tmp / "whole.wav", MakeWave(48000, 2, 16, {1, 2}));
  EXPECT_EQ(Probe({tmp / "whole.wav"}, &out), 0);
  EXPECT_EQ(out.find("warning"), std::string::npos) << out;
}

// With --lpcm (or the stored format) other than 16/48 each file is also judged for such
// titles: taken in any form libsndfile reads, its stream bytes and sectors in the format,
// refused beyond the format's length; the exit status follows that judgement.
TEST_F(ProbeCli, InAHiresFormatTheFilesAccountInItDecides) {
  WriteBytes(tmp / "96k.wav", MakeWave(96000, 2, 16, std::vector<int16_t>(96000 * 2, 7)));
  // 411 s of 16-bit 48 kHz: a header that says so, then a hole.
  std::vector<uint8_t> head = MakeWave(48000, 2, 16, {1, 2});
  const uint32_t data = 411u * 192000;
  for (int i = 0; i < 4; ++i) {
    head[4 + i] = static_cast<uint8_t>((data + 36) >> (8 * i));
    head[40 + i] = static_cast<uint8_t>(data >> (8 * i));
  }
  WriteBytes(tmp / "long.wav", head);
  std::filesystem::resize_file(tmp / "long.wav", 44 + data);
  std::string out;
  EXPECT_EQ(Probe({"--lpcm", "24/96", tmp / "96k.wav"}, &out), 0) << out;
  // One second of 24/96: 576,000 bytes in 287.4 packs of 2004, 1.15 VOBUs' NAV packs
  // and 4 more.
  EXPECT_NE(out.find("  code      13\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  lpcm      24/96\n  lpcm code 1\n  stream    576000 bytes\n"
                     "  duration  1.000 s\n  sectors   292\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Probe({"--lpcm", "24/96", tmp / "long.wav"}, &out), 1) << out;
  EXPECT_NE(out.find("  code      1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  lpcm code 14\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LPCM形式24/96では6分50秒を超えるWAVE"), std::string::npos) << out;
  EXPECT_EQ(Probe({"--lpcm", "16/48", tmp / "long.wav"}, &out), 0) << out;
  EXPECT_EQ(out.find("lpcm"), std::string::npos) << out;
}

TEST_F(ProbeCli, WithoutFilesIsAUsageError) {
  std::string out, err;
  // Status 2 marks wrong usage, apart from the 1 given for a refused file.
  EXPECT_EQ(Probe({}, &out, &err), 2);
  EXPECT_NE(err.find("probe"), std::string::npos);
}

}  // namespace
}  // namespace brisalto
