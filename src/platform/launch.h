// Starting another program (the player of a track, the desktop's handler of the help
// document) without waiting for it, as the run-program call did: no shell and no
// quoting, so paths with blanks and any characters reach the program as they are.
#pragma once

#include <string>
#include <vector>

namespace brisalto::platform {

// Starts `program` (a path; a name without "/" is looked up in PATH) with `args` as its
// arguments after argv[0] = `program`, in a session of its own with the default signal
// dispositions and an empty signal mask, and returns at once. The program is started by
// a short-lived intermediate child that is waited for before this returns, so the
// program itself is never a child of this process and leaves no zombie behind. True when
// the program was started (it could be found and executed); what it does then is not
// examined.
bool StartDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace brisalto::platform
