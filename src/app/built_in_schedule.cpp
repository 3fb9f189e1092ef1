#include <cstdint>
#include <iterator>
#include <vector>

#include "app/schedule_load.h"
#ifndef BRISALTO_EMBEDDED_SCHEDULE
#include "vob/schedule_gen.h"
#endif

namespace brisalto::app {

#ifdef BRISALTO_EMBEDDED_SCHEDULE
namespace {

// Laid out at build time by the same generator (tools/make_schedule.cpp).
constexpr uint8_t kBuiltInScheduleBytes[] = {
#include "built_in_schedule.inc"
};

}  // namespace

void UseBuiltInSchedule(vob::ScheduleData& s) {
  s.bytes.clear();
  s.bytes.shrink_to_fit();
  s.built_in = kBuiltInScheduleBytes;
}
#else
void UseBuiltInSchedule(vob::ScheduleData& s) {
  s.bytes = vob::GenerateSchedule(vob::kBuiltInSchedule);
  s.built_in = {};
}
#endif

}  // namespace brisalto::app
