// What a long operation runs under: the file layer it reads and writes through, the
// progress window it reports to and lets waiting work through, and the cancel flag the
// progress window's close (or SIGINT on a terminal) sets and the loops poll.
#pragma once

#include <atomic>

#include "platform/file.h"
#include "platform/progress.h"

namespace brisalto::platform {

struct Job {
  Io& io;
  Progress& progress;
  std::atomic<int>& cancel;
};

}  // namespace brisalto::platform
