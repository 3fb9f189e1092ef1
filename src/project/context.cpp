/*
 * Picks the caller's progress sink, or the context's own silent one.
 */
#include "project/context.h"

namespace brisalto {

platform::Progress& Context::Progress() { return progress ? *progress : null_progress_; }

}  // namespace brisalto
