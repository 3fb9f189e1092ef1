#include <cstdint>
#include <iterator>
#include <vector>

#include "app/schedule_load.h"

#ifdef BRISALTO_EMBEDDED_SCHEDULE
namespace brisalto::app {

namespace {

// Laid out at build time from the same generator (tools/make_schedule.cpp).
constexpr uint8_t kBuiltInScheduleBytes[] = {
#include "built_in_schedule.inc"
};

}  // namespace

std::vector<uint8_t> BuiltInSchedule() {
  return std::vector<uint8_t>(std::begin(kBuiltInScheduleBytes), std::end(kBuiltInScheduleBytes));
}

}  // namespace brisalto::app
#else
#include "vob/schedule_gen.h"

namespace brisalto::app {

std::vector<uint8_t> BuiltInSchedule() { return vob::GenerateSchedule(vob::kBuiltInSchedule); }

}  // namespace brisalto::app
#endif
