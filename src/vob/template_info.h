// What the template probe learns about a template VOB: the picture size of its first
// MPEG sequence header (the title set's video attributes follow it) and the LPCM
// payload bytes in its first 8 MB (the size estimate's ratio of pack bytes to audio).
#pragma once

#include <cstdint>

namespace brisalto::vob {

struct TemplateInfo {
  int TemplateWidth = 0;
  int TemplateHeight = 0;
  int64_t ByteCount = 0;
};

}  // namespace brisalto::vob
