// The template probe: checks a template VOB before a build and measures how many LPCM
// payload bytes it carries in its first 8 MB, and the picture size of its video.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file.h"
#include "vob/template_info.h"

namespace brisalto::vob {

constexpr size_t kTemplateProbeBytes = 8388608;

// Probe results.
constexpr int kProbeOk = 0;
constexpr int kProbeCannotOpen = 1;  // also a read error
constexpr int kProbeTooShort = 2;
constexpr int kProbeBadFormat = 3;
constexpr int kProbeNoPictureSize = 5;
constexpr int kProbeNoLpcm = 6;

// Reads the first 8,388,608 bytes of `path` and fills `info` (all zero first). Every
// 2048-byte pack must start a pack; the first sequence header found at offsets 18–511
// of a video pack gives the picture size; every LPCM pack adds its sample bytes.
int ProbeTemplate(platform::Io& io, const std::string& path, TemplateInfo& info);

}  // namespace brisalto::vob
