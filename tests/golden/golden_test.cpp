// Golden sums: every file the command line writes for a covering set of runs, held as
// SHA-256 sums in tests/golden/golden_sums.txt. The sums were recorded from the code as it
// stood before the layers were restructured, so any change to a VOB, IFO, BUP, WAVE,
// DEBUG.TXT or BRISALTO.EXT byte fails the row that wrote it, with the files that differ
// in the message.
//
// Each row runs in a fresh folder with its own BRISALTO_HOME (so no stored settings or
// schedule leak in), from that folder with relative paths; the files under out/ and
// home/ are summed afterwards. DEBUG.TXT names the tracks by full path, so the row's
// folder is written as "WORK/" there before it is summed.
//
// To record the sums again after a change that is meant to alter output:
//   BRISALTO_GOLDEN_RECORD=1 build/tests/test_golden
// Each row then replaces its own lines of golden_sums.txt (under a file lock, so ctest -j
// may run them too) instead of comparing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "text/sjis.h"

namespace brisalto {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::RunCommand;
using testing::TempDir;

const std::string kGoldenFile = std::string(BRISALTO_SOURCE_DIR) + "/tests/golden/golden_sums.txt";

// SHA-256, small and self-contained, so that the sums do not depend on a tool being there.
class Sha256 {
 public:
  void Update(const uint8_t* data, size_t size) {
    length_ += size;
    while (size > 0) {
      if (fill_ == 0 && size >= 64) {
        Compress(data);
        data += 64;
        size -= 64;
        continue;
      }
      const size_t n = std::min(size, 64 - fill_);
      std::copy(data, data + n, block_.begin() + static_cast<long>(fill_));
      fill_ += n;
      data += n;
      size -= n;
      if (fill_ == 64) {
        Compress(block_.data());
        fill_ = 0;
      }
    }
  }
  std::string HexDigest() {
    const uint64_t bits = length_ * 8;
    uint8_t tail[72] = {0x80};
    const size_t pad = (fill_ < 56 ? 56 : 120) - fill_;
    for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(tail, pad + 8);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint32_t word : h_)
      for (int i = 28; i >= 0; i -= 4) out += kHex[(word >> i) & 0xF];
    return out;
  }

 private:
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void Compress(const uint8_t* p) {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = (uint32_t{p[4 * i]} << 24) | (uint32_t{p[4 * i + 1]} << 16) |
             (uint32_t{p[4 * i + 2]} << 8) | p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 =
          h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    const uint32_t v[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i) h_[i] += v[i];
  }

  std::array<uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> block_{};
  size_t fill_ = 0;
  uint64_t length_ = 0;
};

std::string Sha256Hex(const std::string& bytes) {
  Sha256 h;
  h.Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return h.HexDigest();
}

TEST(GoldenSha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks, the padding in the second.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The input tracks, generated the same way in every run: a tone with an optional silent
// gap. A track is written into in/ only for the rows that name it.
struct Input {
  const char* name;
  uint32_t rate;
  double freq, seconds, amplitude;
  double gap_from = 0, gap_seconds = 0;
};

const Input kInputs[] = {
    {"a48.wav", 48000, 440, 3.0, 0.30},
    {"b48.wav", 48000, 660, 2.0, 0.25},
    {"c48.wav", 48000, 880, 2.5, 0.20},
    {"d44.wav", 44100, 550, 3.0, 0.30},
    {"e44.wav", 44100, 770, 1.7, 0.25},
    {"sub48.wav", 48000, 330, 3.0, 0.30},
    // Over a second of silence, more than the 5 s minimum interval in: one silence split.
    {"gap48.wav", 48000, 500, 12.0, 0.30, 6.0, 2.0},
    // A template must reach past the probe's first 8 MB.
    {"long48.wav", 48000, 220, 42.0, 0.30},
    {"uni48.wav", 48000, 392, 3.0, 0.30},
};

// The caption file beside sub48.wav: two fonts, colours, a repeated page in other colours,
// half-width katakana, and an empty last page that ends the one before it.
constexpr const char* kCaptions =
    "Brisalto golden captions\r\n"
    "@START\r\n"
    "@TIME 0.5\r\n"
    "@FONT=\"IPAMincho\", 36, 6\r\n"
    "@POS 60, 340\r\n"
    "@COLOR 1\r\n"
    "朝の光 ― 字幕の試験\r\n"
    "@COLOR 2\r\n"
    "ﾌﾞﾘｻﾞﾙﾄ 2.0\r\n"
    "@TIME 1.2\r\n"
    "@DIFF 2, 1\r\n"
    "@TIME 1.9\r\n"
    "@FONT=\"IPAGothic\", 40, 0, 1\r\n"
    "@POS 120, 380\r\n"
    "@COLOR 3\r\n"
    "おはようございます\r\n"
    "@TIME 2.6\r\n"
    "@END\r\n";

// The caption file beside uni48.wav, in UTF-8: one line Shift-JIS cannot hold, drawn as
// Unicode in a font every Debian system with the build's packages has.
constexpr const char* kUnicodeCaptions =
    "@START\n"
    "@TIME 0.5\n"
    "@FONT=\"DejaVu Sans\", 32\n"
    "@POS 60, 380\n"
    "Café au lait, déjà vu — Grüße\n"
    "@TIME 2\n";

void WriteInput(const Input& in, const std::string& folder) {
  std::vector<int16_t> samples = testing::StereoSine(in.rate, in.freq, in.seconds, in.amplitude);
  const auto first = static_cast<size_t>(in.gap_from * in.rate) * 2;
  const auto last =
      std::min(samples.size(), first + static_cast<size_t>(in.gap_seconds * in.rate) * 2);
  std::fill(samples.begin() + static_cast<long>(first), samples.begin() + static_cast<long>(last),
            int16_t{0});
  testing::WriteBytes(folder + in.name, testing::MakeWave(in.rate, 2, 16, samples));
  if (std::string(in.name) == "sub48.wav") {
    bool ok = false;
    testing::WriteText(folder + "sub48.atr", text::Utf8ToCp932(kCaptions, &ok));
    ASSERT_TRUE(ok) << "the caption text has no Shift-JIS form";
  }
  if (std::string(in.name) == "uni48.wav")
    testing::WriteText(folder + "uni48.atr", kUnicodeCaptions);
}

// One row: the commands it runs, in its folder. "brisalto ..." runs the command line with
// the row's BRISALTO_HOME and --yes; any other step is a shell command (copying, touching).
struct Row {
  const char* name;
  std::vector<std::string> steps;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Two titles, the first of two chapters: most rows vary one option over it.
#define TRACKS " in/a48.wav in/b48.wav -t in/c48.wav"
#define TEMPLATE_TRACKS " in/a48.wav in/b48.wav -t in/d44.wav"

const Row kRows[] = {
    {"author_defaults", {"brisalto author -o out" TRACKS}},
    {"play_mode_next", {"brisalto author -o out --play-mode next" TRACKS}},
    {"play_mode_endless", {"brisalto author -o out --play-mode endless" TRACKS}},
    {"play_mode_stop", {"brisalto author -o out --play-mode stop" TRACKS}},
    {"play_mode_repeat", {"brisalto author -o out --play-mode repeat" TRACKS}},
    {"no_autoplay", {"brisalto author -o out --no-autoplay" TRACKS}},
    {"region_all", {"brisalto author -o out --region all" TRACKS}},
    {"wide_16_9", {"brisalto author -o out --aspect 16:9" TRACKS}},
    {"cell_ids_vob", {"brisalto author -o out --cell-ids vob" TRACKS}},
    {"cell_ids_cell", {"brisalto author -o out --cell-ids cell" TRACKS}},
    {"cell_ids_auto", {"brisalto author -o out --cell-ids auto" TRACKS}},
    {"resampler_1", {"brisalto author -o out --resampler 1 in/d44.wav in/a48.wav"}},
    {"resampler_2", {"brisalto author -o out --resampler 2 in/d44.wav in/a48.wav"}},
    {"resampler_hq", {"brisalto author -o out --resampler hq in/d44.wav in/a48.wav"}},
    {"subtitles_shown",
     {"brisalto author -o out --subtitles --subtitles-on in/sub48.wav in/b48.wav"}},
    {"subtitles_hidden",
     {"brisalto author -o out --subtitles --subtitles-off in/sub48.wav in/b48.wav"}},
    {"subtitles_background",
     {"brisalto author -o out --subtitles --subtitle-background 0 in/sub48.wav in/b48.wav"}},
    {"no_subtitles", {"brisalto author -o out --no-subtitles in/sub48.wav in/b48.wav"}},
    {"unicode_captions", {"brisalto author -o out in/uni48.wav"}},
    // The language code of the subpicture stream is the only byte pair that changes.
    {"subtitle_lang_en", {"brisalto author -o out --subtitle-lang en in/sub48.wav in/b48.wav"}},
    {"no_vobu_pointers", {"brisalto author -o out --no-vobu-pointers" TRACKS}},
    {"three_titles", {"brisalto author -o out in/a48.wav -t in/b48.wav -t in/c48.wav"}},
    {"menu_key_next", {"brisalto author -o out --menu-key-next" TRACKS}},
    {"no_menu_key_next", {"brisalto author -o out --no-menu-key-next" TRACKS}},
    {"no_vts_attributes", {"brisalto author -o out --no-vts-attributes" TRACKS}},
    // The stop display sequence is part of each subpicture, so it needs captions.
    {"stop_sequence", {"brisalto author -o out --stop-sequence in/sub48.wav in/b48.wav"}},
    // A volume of this program's own is the template. Every cell of it starts its clock
    // again, so the automatic cell numbering comes out as VOB-first; cell-first differs.
    {"template",
     {"brisalto author -o vol in/long48.wav", "mkdir tpl && cp vol/VTS_01_1.VOB tpl/",
      "brisalto author -o out --template tpl/VTS_01_1.VOB" TEMPLATE_TRACKS}},
    {"template_cell_ids_cell",
     {"brisalto author -o vol in/long48.wav", "mkdir tpl && cp vol/VTS_01_1.VOB tpl/",
      "brisalto author -o out --cell-ids cell --template tpl/VTS_01_1.VOB" TEMPLATE_TRACKS}},
    // Gapless titles: one clock over each title, captions in the first, two 44.1 kHz
    // tracks converted as one stream in the second. With a template the option is
    // ignored: the template row's bytes.
    {"gapless",
     {"brisalto author -o out --gapless --subtitles in/sub48.wav in/b48.wav -t in/d44.wav "
      "in/e44.wav -t in/a48.wav in/c48.wav"}},
    // A stored gapless setting, overridden for one run: the default row's volume. (The
    // settings file names the row's folder, so it goes before the sums are taken.)
    {"no_gapless_over_stored",
     {"brisalto author -o vol --gapless --save-settings in/b48.wav",
      "brisalto author -o out --no-gapless" TRACKS, "rm home/BRISALTO.DAT"}},
    {"gapless_template",
     {"brisalto author -o vol in/long48.wav", "mkdir tpl && cp vol/VTS_01_1.VOB tpl/",
      "brisalto author -o out --gapless --template tpl/VTS_01_1.VOB" TEMPLATE_TRACKS}},
    // The extension changes nothing in a title this short; the report shows it was read.
    {"extended_schedule",
     {"brisalto schedule -o home/BRISALTO.EXT --extended", "touch home/BRISALTO.OBJ",
      "brisalto author -o out" TRACKS}},
    {"debug_dump", {"touch home/BRISALTO.OBJ", "brisalto author -o out" TRACKS}},
    {"extract_cells",
     {"brisalto author -o vol" TRACKS,
      "brisalto extract -o out --split cells vol/VTS_01_1.VOB vol/VTS_02_1.VOB"}},
    {"extract_chapters",
     {"brisalto author -o vol" TRACKS,
      "brisalto extract -o out --split chapters vol/VTS_01_0.IFO"}},
    {"extract_silence",
     {"brisalto author -o vol in/gap48.wav",
      "brisalto extract -o out --split silence vol/VTS_01_1.VOB"}},
    {"extract_downsample",
     {"brisalto author -o vol" TRACKS,
      "brisalto extract -o out --split cells --downsample vol/VTS_01_1.VOB"}},
    // Titles in the other LPCM formats: 16-bit sources shifted into 24 bits, resampled to
    // 96 kHz with dither.
    {"lpcm_24_48", {"brisalto author -o out --lpcm 24/48" TRACKS}},
    {"lpcm_16_96", {"brisalto author -o out --lpcm 16/96" TRACKS}},
    {"lpcm_24_96", {"brisalto author -o out --lpcm 24/96 in/a48.wav in/d44.wav"}},
    // 20 bits: 16-bit sources shifted, a 44.1 kHz one resampled with dither.
    {"lpcm_20_48", {"brisalto author -o out --lpcm 20/48 in/a48.wav in/d44.wav"}},
    {"extract_downsample_hq",
     {"brisalto author -o vol" TRACKS,
      "brisalto extract -o out --split cells --downsample --resampler hq vol/VTS_01_1.VOB"}},
};

#undef TRACKS
#undef TEMPLATE_TRACKS

// A whole file, read in large blocks (the sanitizer build runs this test too).
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string bytes;
  char buf[1 << 16];
  while (f.read(buf, sizeof buf) || f.gcount() > 0)
    bytes.append(buf, static_cast<size_t>(f.gcount()));
  return bytes;
}

// "file bytes sha256" lines of every regular file under out/ and home/, sorted by name.
std::string SumLines(const std::string& work) {
  std::vector<std::string> lines;
  for (const char* top : {"out", "home"}) {
    if (!fs::exists(work + top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(work + top)) {
      if (!e.is_regular_file()) continue;
      const std::string name = fs::relative(e.path(), work).string();
      std::string bytes = ReadText(e.path().string());
      if (name == "home/DEBUG.TXT") {
        for (size_t at; (at = bytes.find(work)) != std::string::npos;)
          bytes.replace(at, work.size(), "WORK/");
      }
      lines.push_back(name + " " + std::to_string(bytes.size()) + " " + Sha256Hex(bytes));
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The golden file's rows: row name → its "file bytes sha256" lines, in file order.
std::map<std::string, std::string> ReadGolden(const std::string& content) {
  std::map<std::string, std::string> rows;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    rows[line.substr(0, space)] += line.substr(space + 1) + "\n";
  }
  return rows;
}

std::string ReadWhole(int fd) {
  std::string content;
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    content.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return content;
}

// Replaces the lines of `row` in the golden file with `sums`; the comment lines stay on top.
void RecordRow(const std::string& row, const std::string& sums) {
  const int fd = ::open(kGoldenFile.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0) << "cannot open " << kGoldenFile;
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::vector<std::string> comments, lines;
  std::istringstream in(ReadWhole(fd));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      comments.push_back(line);
    } else if (line.compare(0, row.size() + 1, row + " ") != 0) {
      lines.push_back(line);
    }
  }
  std::istringstream fresh(sums);
  for (std::string line; std::getline(fresh, line);) lines.push_back(row + " " + line);
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& group : {comments, lines})
    for (const std::string& l : group) text += l + "\n";
  EXPECT_EQ(::ftruncate(fd, 0), 0);
  EXPECT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  ::close(fd);  // releases the lock
}

bool Recording() {
  const char* v = std::getenv("BRISALTO_GOLDEN_RECORD");
  return v != nullptr && std::string(v) == "1";
}

class GoldenRun : public ::testing::TestWithParam<Row> {};

TEST_P(GoldenRun, WritesTheRecordedBytes) {
  const Row& row = GetParam();
  TempDir dir;
  const std::string& work = dir.path();
  fs::create_directory(work + "in");
  fs::create_directory(work + "home");
  for (const Input& in : kInputs) {
    const std::string path = std::string("in/") + in.name;
    if (std::any_of(row.steps.begin(), row.steps.end(),
                    [&](const std::string& s) { return s.find(path) != std::string::npos; }))
      WriteInput(in, work + "in/");
  }

  const std::string brisalto = "brisalto ";
  for (const std::string& step : row.steps) {
    std::string command = step;
    if (step.compare(0, brisalto.size(), brisalto) == 0)
      command = "BRISALTO_HOME=" + Quote(work + "home/") + " " + Quote(BRISALTO_CLI) + " " +
                step.substr(brisalto.size()) + " --yes";
    std::string out, err;
    ASSERT_EQ(RunCommand("cd " + Quote(work) + " && " + command, &out, &err), 0) << step << "\n"
                                                                                 << out << err;
  }

  const std::string sums = SumLines(work);
  ASSERT_FALSE(sums.empty()) << "the row wrote no files";
  if (Recording()) {
    RecordRow(row.name, sums);
    return;
  }
  const auto golden = ReadGolden(ReadText(kGoldenFile));
  const auto it = golden.find(row.name);
  ASSERT_NE(it, golden.end()) << "no sums recorded for " << row.name
                              << "; record them with BRISALTO_GOLDEN_RECORD=1";
  EXPECT_EQ(it->second, sums) << "lines are \"file bytes sha256\"";
}

INSTANTIATE_TEST_SUITE_P(Rows, GoldenRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// A row dropped from the table must not leave sums behind that nothing checks.
TEST(GoldenSums, EveryRecordedRowIsInTheTable) {
  if (Recording()) GTEST_SKIP() << "recording";
  std::set<std::string> names;
  for (const Row& row : kRows) names.insert(row.name);
  for (const auto& [row, lines] : ReadGolden(ReadText(kGoldenFile)))
    EXPECT_TRUE(names.count(row)) << row << " is recorded but not in the table";
}

}  // namespace
}  // namespace brisalto
