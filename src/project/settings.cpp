/*
 * Labels the background rows, from transparent at 0 to opaque at 15.
 */
#include "project/settings.h"

#include <cstdio>

namespace brisalto {

std::string BackColorRowText(int row) {
  if (row <= 0) return " 0：黒（100%透過）";
  if (row >= 15) return "15：青（不透明）";
  char buf[64];
  // Rounds to nearest: row 2 gives 1307 / 15 = 87.
  std::snprintf(buf, sizeof buf, "%2d：青（%d%%透過）", row, ((15 - row) * 100 + 7) / 15);
  return buf;
}

}  // namespace brisalto
