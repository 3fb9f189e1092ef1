#include "app/schedule_load.h"

#include <algorithm>

#include "vob/schedule_data.h"
#include "vob/schedule_gen.h"

namespace brisalto::app {

std::string ScheduleFilePath(const std::string& program_folder) {
  return program_folder + kScheduleFileName;
}

bool ReadScheduleFile(platform::Io& io, const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  platform::File f;
  if (!f.Open(io, path, platform::OpenMode::Read)) return false;
  // Megabyte reads as ever, into a buffer sized once from the file: one byte more than
  // it holds, so the read that meets its end needs no room beyond it. A file that grows
  // meanwhile (or tells no size) is read on in whole megabytes up to the limit.
  const long long size = f.Size();
  const size_t sized =
      size >= 0 ? std::min<size_t>(static_cast<size_t>(size) + 1, vob::kMaxScheduleFileBytes) : 0;
  out.reserve(sized);
  constexpr size_t kChunk = 1 << 20;
  bool ok = true;
  while (out.size() < vob::kMaxScheduleFileBytes) {
    size_t at = out.size();
    size_t want = std::min(kChunk, vob::kMaxScheduleFileBytes - at);
    if (at < sized) want = std::min(want, sized - at);
    out.resize(at + want);
    long long got = f.Read(out.data() + at, want);
    if (got < 0) {
      ok = false;
      break;
    }
    out.resize(at + static_cast<size_t>(got));
    if (static_cast<size_t>(got) < want) break;  // the end of the file
  }
  f.Close();  // read only: nothing is lost if the close reports an error
  if (!ok || out.empty()) {
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  out.shrink_to_fit();
  return true;
}

void ChooseSchedule(Context& ctx) {
  vob::ScheduleData& s = ctx.schedule;
  s.FileRefused.clear();
  s.generated = false;
  if (ReadScheduleFile(ctx.io, ScheduleFilePath(ctx.project.ProgramFolder), s.bytes)) {
    // The file lifts the track length limit to what it claims to hold, and the
    // multiplexer trusts every entry: it is taken only when it is sound.
    s.FileRefused = vob::CheckSchedule(s.bytes, vob::kExtendedSchedule, ctx.language);
    if (s.FileRefused.empty()) {
      s.built_in = {};
      s.ExeDataEnable = 1;
      return;
    }
  }
  UseBuiltInSchedule(s);
  s.ExeDataEnable = 0;
}

void UseLongTracksSetting(Context& ctx) {
  vob::ScheduleData& s = ctx.schedule;
  if (ctx.authoring.LongTracks && s.ExeDataEnable == 0) {
    s.bytes = vob::GenerateSchedule(vob::kExtendedSchedule);
    s.built_in = {};
    s.generated = true;
    s.ExeDataEnable = 1;
  } else if (!ctx.authoring.LongTracks && s.generated) {
    UseBuiltInSchedule(s);
    s.generated = false;
    s.ExeDataEnable = 0;
  }
}

}  // namespace brisalto::app
