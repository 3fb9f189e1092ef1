// The template probe: checks a template VOB before a build and measures how many LPCM
// payload bytes it carries in its first 8 MB, and the picture size of its video.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file.h"
#include "vob/template_info.h"

namespace brisalto::vob {

constexpr size_t kTemplateProbeBytes = 8388608;

// Probe results; the build's template codes are 20 + the number (Code::Template…).
enum class ProbeResult {
  Ok = 0,
  CannotOpen = 1,  // also a read error
  TooShort = 2,
  BadFormat = 3,
  NoPictureSize = 5,
  NoLpcm = 6,
};

// Reads the first 8,388,608 bytes of `path` and fills `info` (all zero first). Every
// 2048-byte pack must start a pack; the first sequence header found at offsets 18–511
// of a video pack gives the picture size; every LPCM pack adds its sample bytes.
ProbeResult ProbeTemplate(platform::Io& io, const std::string& path, TemplateInfo& info);

}  // namespace brisalto::vob
