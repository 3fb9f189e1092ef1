// What is wrong with a WAVE file the probe refuses, in words a user can act on: read
// from the RIFF header by itself, after the probe gave its fixed message.
#pragma once

#include <string>

#include "platform/file.h"
#include "text/language.h"

namespace brisalto::audio {

// Every reason found in the header of `path` ("not a WAVE file", the format tag, the
// sample size, the channels, the rate, a chunk where the probe needs another, a length
// the schedule does not cover), joined by "; "; "" when the file cannot be read or
// nothing is found to be wrong.
std::string DescribeRefusal(platform::Io& io, int exe_data_enable, const std::string& path,
                            text::Language lang);

}  // namespace brisalto::audio
