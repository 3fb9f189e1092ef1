/*
 * Supplies the tests with scratch folders, files read and written whole, synthetic WAVE data and
 * commands run through the shell. RunCommand() and ParseJson() build on the other helpers: each
 * works in a TempDir of its own, with its paths quoted for the shell. ParseJson() flattens a
 * document with a python3 script started by RunCommand(), so it needs python3 on the PATH.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/endian.h"

namespace brisalto::testing {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/brisalto-test-XXXXXX";
  // mkdtemp() replaces the X's in place, so it needs a writable buffer that ends in a NUL.
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(buf.data()) + "/";
}

TempDir::~TempDir() {
  if (std::getenv("BRISALTO_KEEP_TEMP")) return;
  std::error_code ec;
  // Folders made read-only by a test must still go.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // The error_code form reports a failure instead of throwing, as an exception leaving a
  // destructor would end the program.
  std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open as well: writing to a stream that never opened leaves it failed.
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // A missing file gives an empty vector, not an exception, just as an empty file does.
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// The canonical 44-byte header (RIFF, "fmt " of 16 bytes, "data") written at its offsets
// into a buffer of the whole file's size.
std::vector<uint8_t> MakeWave(uint32_t rate, uint16_t channels, uint16_t bits,
                              const std::vector<int16_t>& samples) {
  // Samples take 2 bytes each whatever `bits` says; that argument changes header fields only. Four
  // samples give data = 8, a file of 52 bytes and a RIFF size of 44, which leaves out the first 8
  // bytes.
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> v(44 + size_t{data});
  uint8_t* p = v.data();
  std::memcpy(p + 0, "RIFF", 4);
  PutLe32(p, 4, data + 36);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  PutLe32(p, 16, 16);
  PutLe16(p, 20, 1);
  PutLe16(p, 22, channels);
  PutLe32(p, 24, rate);
  PutLe32(p, 28, rate * channels * bits / 8);
  PutLe16(p, 32, channels * bits / 8);
  PutLe16(p, 34, bits);
  std::memcpy(p + 36, "data", 4);
  PutLe32(p, 40, data);
  for (size_t i = 0; i < samples.size(); ++i) {
    PutLe16(p, 44 + 2 * i, static_cast<uint16_t>(samples[i]));
  }
  return v;
}

std::vector<int16_t> StereoSine(uint32_t rate, double freq, double seconds, double amplitude) {
  size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    double v = amplitude * 32767.0 * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate);
    s[2 * i] = static_cast<int16_t>(std::lround(v));
    // The right channel is the left one inverted. lround() rounds halves away from zero, so a peak
    // of 16383.5 gives 16384 and -16384.
    s[2 * i + 1] = static_cast<int16_t>(std::lround(-v));
  }
  return s;
}

std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote
      // added and the string reopened: it's becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

int RunCommand(const std::string& command, std::string* out, std::string* err) {
  TempDir tmp;
  // Output goes to files, not pipes, so a large amount cannot block the command; reading stdin
  // gives end of file at once.
  std::string full =
      command + " >" + Quote(tmp / "out") + " 2>" + Quote(tmp / "err") + " </dev/null";
  int status = std::system(full.c_str());
  auto slurp = [](const std::string& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  if (out) *out = slurp(tmp / "out");
  if (err) *err = slurp(tmp / "err");
  // -1 stands for a failed system() call or a shell that did not exit normally; `out` and `err`
  // are already filled by then.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::map<std::string, std::string> ParseJson(const std::string& json) {
  TempDir tmp;
  WriteText(tmp / "doc.json", json);
  // Numbers keep their written form (parse_float/parse_int=str); a line per value, the
  // key and the value separated by a tab.
  const std::string script = R"(import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'), parse_float=str, parse_int=str)
def walk(k, v):
    if isinstance(v, (dict, list)):
        print(k + '#\t' + str(len(v)))
        items = v.items() if isinstance(v, dict) else enumerate(v)
        for n, x in items:
            walk((k + '.' if k else '') + str(n), x)
    else:
        s = v if isinstance(v, str) else {True: 'true', False: 'false', None: 'null'}[v]
        print(k + '\t' + s.replace('\n', '\\n'))
walk('', d)
)";
  WriteText(tmp / "flat.py", script);
  std::string out;
  std::map<std::string, std::string> flat;
  // The encoding is fixed so that printing non-ASCII text does not depend on the locale.
  if (RunCommand("PYTHONIOENCODING=utf-8 python3 " + Quote(tmp / "flat.py") + " " +
                     Quote(tmp / "doc.json"),
                 &out) != 0)
    return flat;
  std::istringstream lines(out);
  // Splitting at the first tab keeps tabs inside a value; the script has escaped line breaks, so a
  // value stays on one line.
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) flat[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return flat;
}

}  // namespace brisalto::testing
