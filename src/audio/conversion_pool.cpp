#include "audio/conversion_pool.h"

#include <algorithm>
#include <chrono>

#include "audio/rate_conv_state.h"
#include "audio/resample.h"
#include "audio/wave.h"
#include "platform/cores.h"
#include "platform/progress.h"

namespace brisalto::audio {

namespace {

// How often the multiplexer's thread lets the window through while it waits for a copy.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);
constexpr uint64_t kWaveHeaderBytes = 44;
constexpr uint64_t kUpBlockBytes = 640;  // 160 frames at 48 kHz

// The weight tables without the work buffers, which a stretch does not use.
void TablesOnly(RateConvState& state) {
  LoadRateConvTables(state);
  state.in = {};
  state.out = {};
}

}  // namespace

int ConversionWorkers(int wanted, size_t jobs) {
  int n = wanted > 0 ? wanted : platform::UsableCores();
  n = std::min({n, kMaxConversionWorkers, static_cast<int>(std::min<size_t>(jobs, 1000))});
  return n >= 2 ? n : 0;
}

namespace {

// The stretches a copy is cut into by `workers` threads.
int StretchesOf(const PlannedCopy& c, int type, int workers) {
  if (!c.wave_441 || !c.span.Whole() || type == kRateConvHq) return 1;
  const uint64_t blocks = c.copy_bytes / 640;
  return static_cast<int>(
      std::clamp<uint64_t>(blocks / kMinStretchBlocks, 1, static_cast<uint64_t>(workers)));
}

}  // namespace

size_t ConversionJobs(const std::vector<PlannedCopy>& copies, int type) {
  size_t n = 0;
  for (const PlannedCopy& c : copies)
    n += static_cast<size_t>(StretchesOf(c, type, kMaxConversionWorkers));
  return n;
}

ConversionPool::ConversionPool(PoolSettings settings, std::vector<PlannedCopy> tracks)
    : settings_(std::move(settings)), tracks_(std::move(tracks)), slots_(tracks_.size()) {
  const int n = std::max(1, settings_.workers);
  for (size_t i = 0; i < tracks_.size(); ++i) {
    Slot& slot = slots_[i];
    slot.stretches = StretchesOf(tracks_[i], settings_.type, n);
    slot.codes.assign(static_cast<size_t>(slot.stretches), Code::Ok);
    for (int k = 0; k < slot.stretches; ++k) jobs_.push_back({i, k});
  }
  threads_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
}

ConversionPool::~ConversionPool() {
  Stop();
  threads_.clear();  // joins every thread
  // The slots' copies go with them.
}

void ConversionPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = 1;
  }
  work_.notify_all();
  done_.notify_all();
}

bool ConversionPool::Holds(int track) const {
  return std::any_of(tracks_.begin(), tracks_.end(),
                     [track](const PlannedCopy& c) { return c.track == track; });
}

bool ConversionPool::MayStart() const {
  if (next_ >= jobs_.size()) return false;
  const Job& job = jobs_[next_];
  // A later stretch writes into the copy the first one claims.
  if (job.stretch > 0 && !slots_[job.slot].set_up) return false;
  const long first = taken_ + 1;  // the first track ahead of the one in use
  const long i = static_cast<long>(job.slot);
  if (i <= first) return true;
  if (i - first >= settings_.ahead) return false;
  uint64_t bytes = 0;
  for (long k = first; k <= i; ++k) bytes += tracks_[static_cast<size_t>(k)].copy_bytes;
  return bytes <= settings_.ahead_bytes;
}

void ConversionPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ != 0 || MayStart(); });
    if (stop_ != 0) return;
    const Job job = jobs_[next_++];
    Slot& slot = slots_[job.slot];
    slot.state = State::Running;
    if (job.stretch == 0) {
      SetUp(job.slot, slot, lock);
    } else if (slot.set_up && !slot.whole && slot.code == Code::Ok) {
      lock.unlock();
      Code rc;
      try {
        rc = Stretch(job.slot, slot, job.stretch);
      } catch (...) {
        rc = Code::ConvReadError;
        lock.lock();
        if (!slot.error) slot.error = std::current_exception();
        lock.unlock();
      }
      lock.lock();
      slot.codes[static_cast<size_t>(job.stretch)] = rc;
    }
    if (++slot.over == slot.stretches) {
      // The first failing stretch in the copy's order is the conversion's failure.
      for (Code c : slot.codes)
        if (slot.code == Code::Ok && c != Code::Ok) slot.code = c;
      if (slot.code != Code::Ok || slot.error) {
        slot.made = false;
        slot.temp = TempWave();  // removed here: the code is all that stays
      }
      slot.state = State::Done;
      done_.notify_all();
    }
  }
}

void ConversionPool::SetUp(size_t i, Slot& slot, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  // Everything a conversion touches is its own: the file layer (which the copy's
  // descriptor goes on using after the handover), the buffers and tables, no window.
  TempWave temp;
  Code code = Code::Ok;
  bool made = false, whole = true;
  uint64_t blocks = 0;
  try {
    temp.io = std::make_unique<platform::Io>();
    platform::NullProgress quiet;
    RateConvState state;
    const RateConverter conv{
        {*temp.io, quiet, stop_}, state, settings_.type, settings_.exe_data_enable};
    const std::string& path = tracks_[i].path;
    platform::File wave;
    WaveInfo info;
    const int probe = tracks_[i].span.Whole()
                          ? OpenWave(*temp.io, settings_.exe_data_enable, path, wave, info)
                          : kWave441;
    wave.Close();
    blocks = UpBlocks(info.DataSize());
    if (!tracks_[i].span.Whole()) {
      // A cue sheet's track, the part of its file, is copied as import copies.
      code = MakePartCopy(conv, settings_.import, settings_.program_folder, path, tracks_[i].span,
                          temp);
      made = code == Code::Ok;
    } else if (probe == kWave48) {
      made = false;  // no copy after all: the multiplexer opens it as it is
    } else if (slot.stretches > 1 && probe == kWave441 && blocks >= 2 &&
               MissingDataBytes(*temp.io, settings_.exe_data_enable, path) == 0) {
      // The header, then the first stretch through the descriptor that claimed the copy;
      // the others go on from here on other threads.
      whole = false;
      TablesOnly(state);
      if (!ClaimTempWave(*temp.io, settings_.program_folder, temp)) {
        code = kConvCannotCreate;
      } else {
        const WaveInfo header =
            WaveInfo::Canonical(48000, static_cast<uint32_t>(blocks * kUpBlockBytes));
        if (!temp.file.Write(header.bytes.data(), header.bytes.size())) {
          code = Code::ConvWriteError;
        } else {
          lock.lock();
          slot.blocks = blocks;
          slot.set_up = true;
          slot.copy_path = temp.path;  // for the later stretches to open
          lock.unlock();
          work_.notify_all();
          const uint64_t n = blocks / static_cast<uint64_t>(slot.stretches);
          code = ConvertUpStretch(conv, path, 0, n, temp.file);
          made = code == Code::Ok;
        }
      }
    } else {
      code = MakeTrackCopy(conv, settings_.import, probe, settings_.program_folder, path, temp);
      made = code == Code::Ok;
    }
  } catch (...) {
    if (!lock.owns_lock()) lock.lock();
    slot.error = std::current_exception();
    lock.unlock();
  }
  lock.lock();
  slot.whole = whole;
  slot.set_up = true;
  slot.codes[0] = code;
  slot.made = made;
  slot.temp = std::move(temp);
  work_.notify_all();
}

Code ConversionPool::Stretch(size_t i, const Slot& slot, int k) {
  platform::Io io;
  platform::NullProgress quiet;
  RateConvState state;
  TablesOnly(state);
  const RateConverter conv{{io, quiet, stop_}, state, settings_.type, settings_.exe_data_enable};
  const uint64_t s = static_cast<uint64_t>(slot.stretches);
  const uint64_t first = slot.blocks * static_cast<uint64_t>(k) / s;
  const uint64_t end = slot.blocks * static_cast<uint64_t>(k + 1) / s;
  platform::File dst;
  if (!dst.Open(io, slot.copy_path, platform::OpenMode::ReadWrite) ||
      !dst.Seek(kWaveHeaderBytes + first * kUpBlockBytes))
    return Code::ConvWriteError;
  const Code rc = ConvertUpStretch(conv, tracks_[i].path, first, end - first, dst);
  // A failed close may have lost written data.
  if (!dst.Close() && rc == Code::Ok) return Code::ConvWriteError;
  return rc;
}

Code ConversionPool::Take(int track, const platform::Job& job, TempWave& temp, bool& made) {
  made = false;
  size_t i = 0;
  while (i < tracks_.size() && tracks_[i].track != track) ++i;
  if (i == tracks_.size()) return Code::Ok;
  std::unique_lock lock(mutex_);
  // From here the copies before this one are done with, and the bound moves on.
  taken_ = std::max(taken_, static_cast<long>(i));
  work_.notify_all();
  Slot& slot = slots_[i];
  while (slot.state != State::Done) {
    if (job.cancel || stop_ != 0) {
      lock.unlock();
      Stop();
      return Code::Cancelled;
    }
    done_.wait_for(lock, kPumpInterval);
    lock.unlock();
    job.progress.Pump();
    lock.lock();
  }
  if (slot.error) std::rethrow_exception(slot.error);
  if (slot.code != Code::Ok) return slot.code;
  made = slot.made;
  if (made) temp = std::move(slot.temp);
  return Code::Ok;
}

}  // namespace brisalto::audio
