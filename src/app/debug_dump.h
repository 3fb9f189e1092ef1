// The diagnostics report of a build: the settings, the title counts, the tracks and every
// field of each title's layout, written to DEBUG.TXT in the program folder when the
// marker BRISALTO.OBJ (a file or a folder) is there.
#pragma once

#include <string>

#include "app/context.h"

namespace brisalto::app {

// The report's text, lines ending in CR LF.
std::string FormatDebugDump(const Context& ctx);

// Writes ProgramFolder + "DEBUG.TXT" when ProgramFolder + "BRISALTO.OBJ" exists. True when
// the report was written; every failure silently skips (or cuts short) the report.
bool WriteDebugDump(Context& ctx);

}  // namespace brisalto::app
