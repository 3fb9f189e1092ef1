#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brisalto::testing {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/brisalto-test-XXXXXX";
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
  std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

static void Le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
static void Le16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

std::vector<uint8_t> MakeWave(uint32_t rate, uint16_t channels, uint16_t bits,
                              const std::vector<int16_t>& samples) {
  std::vector<uint8_t> v;
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  Le32(v, data + 36);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Le32(v, 16);
  Le16(v, 1);
  Le16(v, channels);
  Le32(v, rate);
  Le32(v, rate * channels * bits / 8);
  Le16(v, channels * bits / 8);
  Le16(v, bits);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  Le32(v, data);
  for (int16_t s : samples) Le16(v, static_cast<uint16_t>(s));
  return v;
}

std::vector<int16_t> StereoSine(uint32_t rate, double freq, double seconds, double amplitude) {
  size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    double v = amplitude * 32767.0 * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate);
    s[2 * i] = static_cast<int16_t>(std::lround(v));
    s[2 * i + 1] = static_cast<int16_t>(std::lround(-v));
  }
  return s;
}

std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

int RunCommand(const std::string& command, std::string* out, std::string* err) {
  TempDir tmp;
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
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace brisalto::testing
