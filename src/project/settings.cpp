#include "project/settings.h"

#include <cstdio>

#include "text/messages.h"

namespace brisalto {

std::string BackColorRowText(int row, text::Language lang) {
  if (row <= 0) return std::string(text::Text(text::Msg::BackColorTransparent, lang));
  if (row >= 15) return std::string(text::Text(text::Msg::BackColorOpaque, lang));
  // The row's format is the table's own literal, with its %2d and %d fields.
  const std::string format(text::Text(text::Msg::BackColorRow, lang));
  char buf[64];
  std::snprintf(buf, sizeof buf, format.c_str(), row, ((15 - row) * 100 + 7) / 15);
  return buf;
}

}  // namespace brisalto
