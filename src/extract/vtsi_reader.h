// The chapter positions of a title set, read from its VTS_nn_0.IFO, and the title set's
// VOB files found beside it; and the source dialog's confirm step that fills the input
// of an extraction run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/prompter.h"
#include "project/extraction_settings.h"
#include "text/language.h"

namespace brisalto::extract {

enum class TitleSetRead { Ok = 0, CannotOpen, BadFormat, NoVob };

// The part of the IFO file that is read; everything used must lie in it.
constexpr size_t kVtsiReadBytes = 65536;

// Reads `folder` (ending in "/") + `ifo_name`: ChapterSectors from the program maps of
// every program chain (the first VOBU sector of each program's entry cell, at most 999),
// InputFiles VTS_nn_1.VOB, VTS_nn_2.VOB … up to the first one missing (at most 8).
TitleSetRead ReadTitleSetInfo(platform::Io& io, const std::string& folder,
                              const std::string& ifo_name, ExtractionSources& out);

// The chapter sectors of the first bytes (at most kVtsiReadBytes) of a VTS_nn_0.IFO, as
// ReadTitleSetInfo takes them: Ok or BadFormat.
TitleSetRead ReadChapterSectors(const uint8_t* vtsi, size_t size, std::vector<uint32_t>& out);

std::string_view TitleSetReadMessage(TitleSetRead result, text::Language lang);

// The confirm step of the source dialog, shared with the command line. `selected` are
// the chosen files as full paths, in list order. Cell and silence modes take them as
// they are (at most 1000); chapter mode reads the first one as the title set's IFO.
// On failure the message has been shown (caption "エラー") and false comes back.
bool GatherInputFiles(platform::Io& io, platform::Prompter& prompter, int split_mode,
                      const std::vector<std::string>& selected, ExtractionSources& out);

}  // namespace brisalto::extract
