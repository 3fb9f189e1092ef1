// Shared helpers of the tests: temporary folders, small WAVE files, running the CLI.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "text/result_code.h"

namespace brisalto {
// A failed expectation on a result code shows its number, as the messages quote it.
inline void PrintTo(Code code, std::ostream* os) { *os << "Code " << ToInt(code); }
}  // namespace brisalto

namespace brisalto::testing {

// A fresh folder under the build tree's temporary area, removed when it goes out of
// scope (unless BRISALTO_KEEP_TEMP is set). path() ends with "/".
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

// A canonical 44-byte-header PCM WAVE file.
std::vector<uint8_t> MakeWave(uint32_t rate, uint16_t channels, uint16_t bits,
                              const std::vector<int16_t>& samples);
// Interleaved stereo samples of a sine (amplitude as a fraction of full scale).
std::vector<int16_t> StereoSine(uint32_t rate, double freq, double seconds, double amplitude);

// Runs a command line (through /bin/sh), capturing stdout and stderr; returns the exit
// status (or -1).
int RunCommand(const std::string& command, std::string* out = nullptr, std::string* err = nullptr);

// Shell-quotes one argument.
std::string Quote(const std::string& arg);

// A JSON document parsed by python3's json module and flattened to one entry per value:
// "titles.0.chapters.1.start" → "11.364" (strings as they are with "\n" for a line
// break, numbers as written, true/false/null), and the size of each object or array
// under its key and "#": "titles#" → "2". Empty when the text does not parse.
std::map<std::string, std::string> ParseJson(const std::string& json);

}  // namespace brisalto::testing
