// The 48 kHz copies of a build's converted tracks, made ahead on converter threads while
// the multiplexer writes the tracks before them. Each thread converts one track at a
// time with converter state of its own (buffers, kernel history, libsoxr stream, dither,
// file layer); the weight tables are the same values in every thread. The multiplexer
// takes the copies in its own order: a track whose conversion failed gives its code only
// when the build reaches it, before anything of it is written. A copy waits in the
// program folder until its track is taken and multiplexed; only a bounded number of them
// are made ahead, so that the folder holds at most that many beside the one in use.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/temp_wave.h"
#include "platform/job.h"

namespace brisalto::audio {

// A track to be copied: the project's index, its file, and about how many bytes its
// 48 kHz copy takes (what the bound on the copies ahead counts).
struct PlannedCopy {
  int track = -1;
  std::string path;
  uint64_t copy_bytes = 0;
  TrackSpan span;  // the part of its file a cue sheet's track takes
  // A whole 44.1 kHz WAVE file (not an import): with the TYPE-I or TYPE-II kernel its copy
  // is made in stretches by several threads at once.
  bool wave_441 = false;
};

struct PoolSettings {
  int type = 1;  // RateConvType
  int exe_data_enable = 0;
  bool import = false;
  std::string program_folder;
  int workers = 1;
  // Copies made ahead of the one the multiplexer holds: at most `ahead` of them, and no
  // more than `ahead_bytes` together (the next one is always allowed).
  int ahead = 1;
  uint64_t ahead_bytes = 0;
};

// Copies ahead of the multiplexer, at most: one per thread, and 2 GiB together.
constexpr uint64_t kCopiesAheadBytes = uint64_t{2} << 30;
// The least output blocks of a stretch (about 27 s of audio): a copy is cut into at most
// one stretch per thread, none shorter.
constexpr uint64_t kMinStretchBlocks = 997 * 8;
// Converter threads, at most, whatever the machine: each holds its buffers and libsoxr
// stream, and the build's memory stays bounded.
constexpr int kMaxConversionWorkers = 12;

class ConversionPool {
 public:
  // Starts the threads at once; the tracks are converted in the order given.
  ConversionPool(PoolSettings settings, std::vector<PlannedCopy> tracks);
  // Stops every thread at its next block, waits for them and removes every copy not
  // taken.
  ~ConversionPool();
  ConversionPool(const ConversionPool&) = delete;
  ConversionPool& operator=(const ConversionPool&) = delete;

  // Whether track `track` is one of the pool's.
  bool Holds(int track) const;
  // Waits for the copy of `track` (letting `job`'s progress through, watching its cancel
  // flag) and hands it over in `temp` with `made` true; `made` false when the file turned
  // out to need no copy (the caller opens it itself). The conversion's code when it
  // failed; Cancelled when the job was cancelled meanwhile (every thread stops). A
  // conversion that threw throws here.
  Code Take(int track, const platform::Job& job, TempWave& temp, bool& made);
  // Stops every conversion at its next block.
  void Stop();

  int workers() const { return static_cast<int>(threads_.size()); }

 private:
  enum class State { Waiting, Running, Done };
  struct Slot {
    State state = State::Waiting;
    Code code = Code::Ok;
    bool made = false;
    TempWave temp;
    std::exception_ptr error;
    // The copy in stretches: how many, how many are over, whether the first has claimed
    // the copy and written its header (the others wait for it), each one's code, and the
    // blocks of the whole copy.
    int stretches = 1;
    int over = 0;
    bool set_up = false;
    bool whole = false;  // the first stretch made the copy alone
    std::vector<Code> codes;
    uint64_t blocks = 0;
    std::string copy_path;
  };
  struct Job {
    size_t slot;
    int stretch;
  };
  void Work();
  // Whether the next job may start: within the bound ahead of the track taken, and after
  // its copy is set up.
  bool MayStart() const;
  // The first stretch: the probe, the copy claimed and, when it is cut into stretches,
  // its header and first stretch; otherwise the whole copy.
  void SetUp(size_t i, Slot& slot, std::unique_lock<std::mutex>& lock);
  // A later stretch, written at its place in the copy.
  Code Stretch(size_t i, const Slot& slot, int k);

  const PoolSettings settings_;
  const std::vector<PlannedCopy> tracks_;
  std::atomic<int> stop_{0};  // the cancel flag of every conversion of the pool
  mutable std::mutex mutex_;
  std::condition_variable work_;  // a track may start, or the pool stops
  std::condition_variable done_;  // a conversion ended
  std::vector<Slot> slots_;
  std::vector<Job> jobs_;
  size_t next_ = 0;  // the next job to start
  long taken_ = -1;  // the track the multiplexer holds (its copy still in use)
  std::vector<std::jthread> threads_;
};

// The number of converter threads for `wanted` (0: one per usable core) and `jobs` pieces
// of work (ConversionJobs): none when the conversions had better run in the
// multiplexer's own thread (one core, or a single piece).
int ConversionWorkers(int wanted, size_t jobs);
// The pieces of work in making `copies` with RateConvType `type`: one per copy, or as many
// stretches as a long 44.1 kHz WAVE file's copy can be cut into (up to one per thread).
size_t ConversionJobs(const std::vector<PlannedCopy>& copies, int type);

}  // namespace brisalto::audio
