// Start-up's choice of the multiplex schedule: the extension schedule "BRISALTO.EXT" in
// the program folder when it can be read and is sound (ExeDataEnable = 1), else the
// built-in one.
#pragma once

#include <string>
#include <vector>

#include "app/context.h"
#include "platform/file.h"

namespace brisalto::app {

inline constexpr char kScheduleFileName[] = "BRISALTO.EXT";

std::string ScheduleFilePath(const std::string& program_folder);

// Reads up to kMaxScheduleFileBytes of the file. False when it cannot be opened, a read
// fails (a schedule cut short by an I/O error is not taken) or nothing was read.
bool ReadScheduleFile(platform::Io& io, const std::string& path, std::vector<uint8_t>& out);

// Makes the built-in schedule the one in use: the bytes vob::GenerateSchedule(
// vob::kBuiltInSchedule) gives, laid out when the program was built and used in place.
void UseBuiltInSchedule(vob::ScheduleData& s);

// Fills ctx.schedule from ctx.project.ProgramFolder's schedule file when it can be read
// and holds a sound schedule of the extension's extent (vob::CheckSchedule), or generates
// the built-in schedule; a file that was read but refused leaves the reason in
// ctx.schedule.FileRefused.
void ChooseSchedule(Context& ctx);

// The long-tracks setting on the schedule in use: when it is on and no schedule file was
// taken, the extension schedule is generated in memory (ExeDataEnable = 1, the bytes the
// file would hold); when it is off, a generated one gives way to the built-in schedule.
// A schedule read from the file stays either way. Cheap when nothing changes.
void UseLongTracksSetting(Context& ctx);

}  // namespace brisalto::app
