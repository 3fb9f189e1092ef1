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

}  // namespace

int ConversionWorkers(int wanted, size_t copies) {
  int n = wanted > 0 ? wanted : platform::UsableCores();
  n = std::min({n, kMaxConversionWorkers, static_cast<int>(std::min<size_t>(copies, 1000))});
  return n >= 2 ? n : 0;
}

ConversionPool::ConversionPool(PoolSettings settings, std::vector<PlannedCopy> tracks)
    : settings_(std::move(settings)), tracks_(std::move(tracks)), slots_(tracks_.size()) {
  const int n = std::max(1, settings_.workers);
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
  if (next_ >= tracks_.size()) return false;
  const long first = taken_ + 1;  // the first track ahead of the one in use
  const long i = static_cast<long>(next_);
  if (i == first) return true;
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
    const size_t i = next_++;
    Slot& slot = slots_[i];
    slot.state = State::Running;
    lock.unlock();
    try {
      Convert(i, slot);
    } catch (...) {
      slot.error = std::current_exception();
    }
    lock.lock();
    slot.state = State::Done;
    done_.notify_all();
    // A finished slot may let another thread's next track start only through Take; the
    // next track of this thread is judged again at the top.
  }
}

void ConversionPool::Convert(size_t i, Slot& slot) {
  // Everything a conversion touches is its own: the file layer (which the copy's
  // descriptor goes on using after the handover), the buffers and tables, no window.
  TempWave temp;
  temp.io = std::make_unique<platform::Io>();
  platform::NullProgress quiet;
  RateConvState state;
  const RateConverter conv{
      {*temp.io, quiet, stop_}, state, settings_.type, settings_.exe_data_enable};
  const std::string& path = tracks_[i].path;
  if (!tracks_[i].span.Whole()) {
    slot.code =
        MakePartCopy(conv, settings_.import, settings_.program_folder, path, tracks_[i].span, temp);
    slot.made = slot.code == Code::Ok;
    if (slot.made) slot.temp = std::move(temp);
    return;
  }
  platform::File wave;
  WaveInfo info;
  const int code = OpenWave(*temp.io, settings_.exe_data_enable, path, wave, info);
  wave.Close();
  if (code == kWave48) {
    slot.made = false;  // no copy after all: the multiplexer opens it as it is
    slot.code = Code::Ok;
    return;
  }
  slot.code = MakeTrackCopy(conv, settings_.import, code, settings_.program_folder, path, temp);
  if (slot.code == Code::Ok) {
    slot.made = true;
    slot.temp = std::move(temp);
  }
  // A failed copy is removed here, with `temp`: its code is all the build keeps.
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
