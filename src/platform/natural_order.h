// The order file managers show names in: runs of digits compared as numbers ("Track2"
// before "Track10"), other characters with ASCII letters folded; names equal that way
// fall back to their bytes, so the order is total.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brisalto::platform {

bool NaturalLess(std::string_view a, std::string_view b);

// Sorts names or full paths (of one folder, or of several: the folder part is compared
// the same way) in natural order.
void SortNatural(std::vector<std::string>& names);

}  // namespace brisalto::platform
