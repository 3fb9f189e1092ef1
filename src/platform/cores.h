// How many processors this process may run on: the ones its affinity mask allows (what
// `taskset` leaves it), not every processor of the machine.
#pragma once

namespace brisalto::platform {

// At least 1.
int UsableCores();

}  // namespace brisalto::platform
