// The system's fixed message texts. Every text is written once, here; callers map their
// result codes through these tables. Texts are UTF-8 renderings of the Shift-JIS window
// texts, character for character (half-width katakana stay half-width).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "text/result_code.h"

namespace brisalto::text {

enum class Msg {
  // Build driver
  TemplateNotFullPath,
  TemplateMissing,
  TooManyTitles,
  TooManyTracks,
  NoWaveFiles,
  OutputNotFullPath,
  OutputCannotCreate,
  TemplateFolderIsOutput,
  TrackUnusable,  // %s = the track's path
  TitleOver9Gb,
  OutputTooLarge,
  // A gapless title is one walk of the schedule: its tracks together within its length
  GaplessTitleTooLong20,
  GaplessTitleTooLong180,
  SingleLayerQuestion,
  VobCannotCreate,
  VtsInfoCannotCreate,
  VobuPointerFailed,
  VideoTsCannotCreate,
  Finished,
  ProgressBuilding,
  ProgressVobuPointers,
  // Main window: asked by every way of closing while the project has entries
  ExitQuestion,
  // Output folder preparation
  DeleteOldOutputQuestion,
  EntryIsFolder,     // %s = full path
  CannotDeleteFile,  // %s = full path
  OutputFolderBusy,  // another build or extraction is writing into the output folder
  // Settings dialog
  PlayerMissing,
  // WAVE probe as the main dialog reports it; %s = the file's path
  WaveAddReadError,
  WaveAddBadFormat,
  WaveAddTooLong180,
  WaveAddTooLong20,
  WaveAddUnknown,
  // 48 → 44.1 kHz conversion during extraction
  ConvNot48kStereo,
  ExtractionCancelled,
  // Caption file parser (the reasons of the caption message)
  CapNoStart,
  CapTooManyPages,
  CapNoTime,
  CapBadTime,
  CapTimeNotAscending,
  CapTimeTooClose,
  CapTimeFirst,
  CapNoFontName,
  CapFontNameNotQuoted,
  CapNoFontSize,
  CapBadFontSize,
  CapBadLineSpacing,
  CapBadBold,
  CapNoPosX,
  CapBadPosX,
  CapNoPosY,
  CapBadPosY,
  CapNoColor,
  CapBadColor,
  CapDiffOnFirstPage,
  CapDiffTwice,
  CapDiffAfterText,
  CapTooManyLines,
  CapBadDiffColor,
  CapNoAdjust,
  CapBadAdjust,
  CapNotReserved,
  CapTextOnDiffPage,
  CapNoTimeForText,
  CapLineTooLong,
  CapNotShiftJis,  // a UTF-8 caption file: %s = the character, %s = its code point (hex)
  // Extraction
  DeleteOldTracksQuestion,
  ProgressExtracting,
  InputFileMissing,
  InputReadError,
  TrackCannotCreate,
  TrackWriteError,
  NoExtractableAudio,
  UnextractableQuestion,
  NoFileSelected,
  VtsiCannotOpen,
  VtsiBadFormat,
  VtsiNoVob,
  // Main dialog: the captions of the two lists (filled diamond: the list the editing
  // commands act on) and the refusals of a paste
  FolderListCaptionActive,
  FolderListCaption,
  FileListCaptionActive,
  FileListCaption,
  PasteOtherFolder,
  PasteOverLimit,
  // Browser dialogs: the captions their openers set and the confirm button texts
  BrowseTemplateCaption,
  BrowseOutputCaption,
  BrowseInputCaption,
  BrowsePlayerCaption,
  BrowseExtractCaption,
  ExtDetailCaption,  // the silence detector dialog, as its opener sets it
  BrowseConfirmSelect,
  BrowseConfirmRead,
  BrowseConfirmExtract,
};

std::string_view Text(Msg msg);

// The message of a build result code (conversion 1–7, WAVE probe 10–14, output and
// limits 15–18, template 20–24, caption 30, subtitle size 40, cancel 100); any other
// code gives the unknown-error text. Codes 30 and 40 carry %s/%d fields for Fill().
std::string_view BuildResultMessage(Code code);
// The same for a code carried as its number (any number outside the table: unknown).
std::string_view BuildResultMessage(int code);

// The message of a template probe result (1, 2, 3, 5, 6): the template codes of the
// build for 1, 2, 3 and 6; other results give the unknown-error text.
std::string_view TemplateProbeMessage(int result);

// The message the main dialog shows for a CheckWave code when a file is added: the
// quoted path followed by the text of the code.
std::string WaveAddMessage(int code, int exe_data_enable, const std::string& path);

// Replaces the printf-style fields %s and %d of `fmt`, in order, by `args`; "%%" gives
// "%". Fields without an argument are left empty.
std::string Fill(std::string_view fmt, std::initializer_list<std::string_view> args);

}  // namespace brisalto::text
