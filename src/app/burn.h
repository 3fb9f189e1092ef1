// Writing a volume or an image to a DVD±R/RW with xorriso, run without a shell in its
// cdrecord form: the image (a folder's made first by the ISO writer), the drive, the
// speed, and blanking a used RW only when asked. A "stdio:FILE" drive writes a file, as
// xorriso's pseudo drive does.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/progress.h"
#include "text/language.h"

namespace brisalto::app {

struct BurnRequest {
  std::string image;   // the ISO image, a full path
  std::string device;  // "/dev/sr0", "stdio:/path"
  int speed = 0;       // 0: the drive's own choice
  bool blank = false;  // a used RW may be blanked first
  std::string program = "xorriso";
  text::Language lang = text::Language::Japanese;
};

enum class BurnOutcome { Done, ProgramMissing, Failed, Cancelled };

struct BurnReport {
  BurnOutcome outcome = BurnOutcome::Failed;
  std::string message;  // the reason, for every outcome but Done
};

// The arguments after the program's name.
std::vector<std::string> BurnArguments(const BurnRequest& request);

// Burns, with the progress xorriso reports ("N of M MB written").
BurnReport BurnImage(const BurnRequest& request, platform::Progress& progress,
                     const std::atomic<int>& cancel);

// The fraction of "xorriso : UPDATE :   12 of   59 MB written …", or -1 for another line.
double BurnProgressOf(const std::string& line);

// The drives in xorriso's -devices result lines ("0  -dev '/dev/sr0' rwrw-- : …").
std::vector<std::string> DrivesIn(const std::string& result_lines);

// The drives the system has, as xorriso lists them; `missing` tells that xorriso could
// not be started.
std::vector<std::string> ListDrives(const std::string& program, const std::atomic<int>& cancel,
                                    bool* missing);

}  // namespace brisalto::app
