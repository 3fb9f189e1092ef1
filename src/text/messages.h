// The system's fixed message texts and the command line's own texts, each written once,
// here, in its two renderings: the Japanese one (the UTF-8 rendering of the Shift-JIS
// window text, character for character; half-width katakana stay half-width) and the
// English one. Callers map their result codes through these tables and pass the
// language of the run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/language.h"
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
  InputIsOldOutput,  // %s = the input's path
  TrackUnusable,     // %s = the track's path
  PictureSkipped,    // %s = the image (or audio) file, %s = the reason
  PictureRefused,    // %s = the image file, %s = the reason
  PictureNoLibraries,
  PictureWhyCannotOpen,
  PictureWhyTooLarge,  // %s = the file size limit in MiB, %s = the side limit in pixels
  PictureWhyNotAnImage,
  PictureWhyAnimated,
  PictureWhyDamaged,
  PictureWhyUnsupported,
  PictureWhyEncode,
  WaveCutShort,  // %s = path, %s = missing bytes, %s = missing seconds
  TitleOver9Gb,
  OutputTooLarge,
  // A gapless title is one walk of the schedule: its tracks together within its length
  GaplessTitleTooLong20,
  GaplessMixedRates,  // %s = track, %s = its rate, %s = the title's rate
  GaplessTitleTooLong180,
  // Titles in another LPCM format than 16-bit 48 kHz: a template's audio is 16-bit 48 kHz
  // (%s: the chosen format); a gapless title within the schedule's length at the format's
  // byte rate (%s: the format, %s: the length, LengthMinSec).
  TemplateNotLpcmFormat,
  GaplessTitleTooLongFormat,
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
  // A track longer than the schedule reaches in the titles' LPCM format: %s the path, %s
  // the format, %s the length (LengthMinSec).
  WaveAddTooLongFormat,
  LengthMinSec,  // %s minutes, %s seconds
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
  CapNotShiftJis,   // a UTF-8 caption file: %s = the character, %s = its code point (hex)
  CapNoFont,        // a Unicode caption file: %s = the character, %s = its code point (hex)
  LyrBadStamp,      // a lyrics (.lrc) file's time stamp
  LyrBadCueTime,    // a subtitle (.srt) file's cue time line
  LyrPastTrackEnd,  // %s = the lyrics file, %s = its line, %s = the page's time (m:ss.xx)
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
  // Message box captions
  CaptionError,
  CaptionConfirm,
  CaptionInfo,
  ButtonYes,  // the buttons of a question
  ButtonNo,
  UnknownError,
  TemplateResolutionUnknown,
  ProgramFolderCannotCreate,  // %s = the folder
  // The command line's own texts
  CliTryHelp,           // %s = the sub-command ("" for the program)
  CliUnknownCommand,    // %s = the word given
  CliUnknownOption,     // %s = command, %s = the option
  CliDidYouMean,        // %s = the nearest option or command
  CliNeedsValue,        // %s = command, %s = option, %s = allowed values
  CliBadValue,          // %s = command, %s = value, %s = option, %s = allowed values
  CliTakesNoValue,      // %s = command, %s = option
  CliRequired,          // %s = command, %s = option and its argument
  CliNothingGiven,      // %s = command, %s = the operand's name
  CliPathTooLong,       // %s = command, %s = path
  CliFolderUnreadable,  // %s = command, %s = folder
  CliFolderEmpty,       // %s = command, %s = folder
  CliTooManyTracks,     // %s = command
  CliChaptersOneIfo,
  CliTooManySources,
  CliNotAFile,             // %s = path
  CliCannotWrite,          // %s = path
  CliCannotCreate,         // %s = path
  CliCannotWriteCaptions,  // %s = track path
  CliScheduleRefused,      // %s = reason
  CliAnsweredYes,
  CliAnsweredNoTerminal,
  CliAskPrompt,
  CliHintExtended,      // %s = the schedule file's path in the program folder
  CliHint,              // %s = the hint
  CliHintNotFolder,     // %s = path
  CliHintCannotCreate,  // %s = path
  CliSummaryTitles,     // %s = count, %s = folder
  CliSummaryTitle,      // %s = number, %s = chapters, %s = duration, %s = MB
  CliSummaryTotal,      // %s = MB
  CliSummaryDisc,       // %s = play mode, %s = autoplay, %s = region
  CliRegion2Only,
  CliRegionAll,
  CliOn,
  CliOff,
  CliProgressTitle,    // %s = title number, %s = titles
  CliProgressTime,     // %s = elapsed, %s = remaining
  CliScheduleWritten,  // %s = file, bytes, VOBUs, audio packs, seconds, %s = extended note
  CliScheduleOneMore,
  CliSettingsReset,     // %s = settings file
  CliSettingTooLong,    // %s = setting, %s = its value
  CliDemoMade,          // %s = path, %s = seconds, %s = rate
  CliDemoMadeCaptions,  // %s = path
  CliDemoPlay,          // %s = volume folder, twice
  // Help
  CliHelpIntro,  // %s = version
  CliHelpUsage,
  CliHelpCommandUsage,  // %s = synopsis
  CliHelpGlobal,
  CliHelpOptions,
  CliHelpFooter,
  CliHelpDefault,  // %s = the value
  CliHelpStored,   // the stored settings are the defaults
  CliCmdAuthor,
  CliCmdExtract,
  CliCmdProbe,
  CliCmdSchedule,
  CliCmdSettings,
  CliCmdDemo,
  CliCmdHelp,
  CliOptYes,
  CliOptLang,
  CliOptQuiet,
  CliOptHelp,
  CliOptVersion,
  CliOptOutput,
  CliOptTitle,
  CliOptTemplate,
  CliOptNoTemplate,
  CliOptSaveSettings,
  CliOptPlayMode,
  CliOptMenuKeyNext,
  CliOptAutoplay,
  CliOptVtsAttributes,
  CliOptRegion,
  CliOptVobuPointers,
  CliOptAspect,
  CliOptCellIds,
  CliOptResampler,
  CliOptSubtitles,
  CliOptSubtitlesOn,
  CliOptSubtitlesOff,
  CliOptSubtitleBackground,
  CliOptStopSequence,
  CliOptSplit,
  CliOptDownsample,
  CliOptSilenceSplit,
  CliOptSilenceLevel,
  CliOptSilenceTime,
  CliOptMinInterval,
  CliOptScheduleOutput,
  CliOptExtended,
  CliOptReset,
  CliOptDemoOutput,
  CliOptGapless,
  CliOptPictures,
  CliOptPicture,
  // The disc menu: the option, the fixed words drawn on its pages, why it cannot be made.
  CliOptMenu,
  MenuTitlesHeading,
  MenuTitleN,  // %s = number
  MenuPreviousPage,
  MenuNextPage,
  MenuAllTitles,
  MenuPageOf,       // %s = page, %s = pages
  MenuCannotMake,   // %s = why
  MenuNoLibraries,  // the fonts or FFmpeg's libraries are missing
  VerMenu,          // %s = which menu, %s = pages, %s = buttons, %s = OK/FAIL
  VerMenuWrong,     // %s = the button, %s = where it led, %s = where its label says
  VerTitleMenuName,
  VerChapterMenuName,  // %s = title
  VerMenuButtons,      // %s = page, buttons there, buttons its entries make
  VerChapterPlace,     // %s = title, chapter
  VerMenuPage,         // %s = menu, page
  VerOtherMenuPage,    // %s = menu
  CliOptImport,
  CliOptExtractResampler,
  CliOptJson,
  CliOptIso,
  CliOptIsoOutput,
  CliOptVolumeId,
  CliOptAuthorVolumeId,
  CliOptSubtitleLang,
  CliOptLyricsFont,
  CliOptLyricsSize,
  CliOptLyricsPosition,
  CliLanguageCodes,  // the allowed values of --subtitle-lang
  CliCmdIso,
  CliBadVolumeId,  // %s = command
  CliIsoOneFolder,
  CliNoVolume,    // %s = folder
  CliIsoWritten,  // %s = image, %s = MB
  // Why the WAVE check refused a file, and whether --import takes it.
  RefFlacFile,
  RefOggFile,
  RefAiffFile,
  RefRf64File,
  RefWave64File,
  RefChunkBeforeFormat,  // %s = chunk id
  RefNotWave,
  RefExtensible,
  RefFloat,
  RefFormatTag,  // %s = tag
  RefMono,
  RefChannels,         // %s = count
  RefRate,             // %s = rate in kHz
  RefBits,             // %s = bits
  RefBlockAlign,       // %s = bytes
  RefFormatChunkSize,  // %s = bytes
  RefNoData,
  RefTwoFact,
  RefFactSize,         // %s = bytes
  RefChunkBeforeData,  // %s = chunk id
  RefSeparator,        // between two reasons
  RefLine,             // %s = the reasons
  RefImportable,       // %s = the reason line
  RefTooManyChannels,  // %s = line, %s = count
  RefUnreadable,       // %s = the reason line
  RefNoReader,         // %s = the reason line
  RefImportRefused,    // %s = the reason line, %s = why import refuses it
  RefImportRate,       // %s = rate in Hz
  RefRateNotNumber,
  RefNoAudio,
  RefNotFinite,
  // Writing the ISO image of a volume.
  IsoBadVolumeId,      // %s = id
  IsoNoVolume,         // %s = folder
  IsoThroughLink,      // %s = image
  IsoNotRegular,       // %s = image
  IsoInVolume,         // %s = image
  IsoReplaceQuestion,  // %s = image
  IsoNotReplaced,      // %s = image
  IsoNoStaging,        // %s = reason
  IsoCannotCreate,     // %s = file, %s = reason
  IsoCannotWrite,      // %s = reason
  IsoCannotRename,     // %s = from, %s = to, %s = reason
  IsoProgramMissing,   // %s = program
  IsoCannotStart,      // %s = program, %s = reason
  IsoCancelled,
  IsoProgramFailed,  // %s = program, %s = how it ended
  IsoExitStatus,     // %s = status
  IsoBySignal,
  IsoProgress,
  // Verifying a built volume.
  CliCmdVerify,
  CliVerifyAbout,
  CliOptVerify,
  CliOptVerifyJson,
  CliVerifyOneVolume,
  CliVtsAttributesWarning,
  VerNoLibrary,   // %s = soname
  VerVolume,      // %s = volume
  VerFirstPlay,   // %s = what first play starts, %s = OK/FAIL
  VerPlayerOpen,  // %s = the title played first, %s = OK/FAIL
  VerTitle,       // %s = number, chapters, duration, what follows, OK/FAIL
  VerReason,      // %s = the reason
  VerCompared,
  VerNotCompared,
  VerAllHeld,
  VerFaults,  // %s = count
  VerOk,
  VerFail,
  VerNothingStarts,
  VerStop,
  VerTitleN,  // %s = number
  VerNeverEnds,
  VerWalkFailed,
  VerCannotOpen,     // %s = libdvdread's message
  VerIfoUnreadable,  // %s = file
  VerBupDiffers,     // %s = file, %s = byte
  VerBupUnreadable,  // %s = file
  VerNoTitles,
  VerCellOutsideVobs,   // %s = cell, last sector, sectors of the VOBs
  VerCellMisordered,    // %s = cell
  VerNavMissing,        // %s = cell, sector
  VerNavOwnSector,      // %s = cell, sector, the sector it names
  VerNavVobuEnd,        // %s = cell, sector, end
  VerNavNextVobu,       // %s = cell, sector, link
  VerLastVobuStart,     // %s = cell, the cell's last VOBU, the walk's
  VerReadError,         // %s = sector
  VerInputsDiffer,      // %s = chapters, tracks
  VerAudioDiffers,      // %s = chapter, frame, time
  VerAudioShort,        // %s = chapter, frames
  VerAudioTail,         // %s = chapter, frames
  VerAudioTailLoud,     // %s = chapter, frame
  VerSourceUnreadable,  // %s = chapter, path
  VerFirstPlayWrong,    // %s = what it started, %s = what was promised
  VerPlayerOpenWrong,   // %s = the title played
  VerCellOrder,         // %s = cell entered, cell expected
  VerCellsMissing,      // %s = the first cell not played
  VerFollower,          // %s = what followed, what was promised
  VerNavError,          // %s = libdvdnav's message
  VerCancelled,
  // Long material, dry runs, the disc's use, conversions, whole discs.
  CliOptLong,
  CliOptLpcm,
  CliOptProbeLpcm,
  CliProbeNoTagLib,
  CliSummaryLpcm,
  CliOptAnyLpcm,
  CliOptStream,
  StreamMissing,  // %s = the stream asked for, %s = the streams found
  CliOptFormat,
  TrackConvertFailed,  // %s = what into (FLAC, 44.1 kHz), %s = why
  CliIsoUnusable,      // %s = the image
  CliOptDryRun,
  CliDryRunHead,   // %s = count, %s = folder
  CliDryRunTitle,  // %s = number, %s = chapters, %s = duration, %s = MB
  CliDryRunTrack,  // %s = chapter, %s = duration, %s = file name
  CliDryRunTotal,  // %s = MB
  CliConversion,   // %s = file name, %s = what is done
  CliConvRate,     // %s = from, %s = to, %s = kernel
  CliConvTypeI,
  CliConvTypeII,
  CliConvHq,
  CliConvFloat,  // %s = bits
  CliConvMono,
  CliConvDithered,
  CliDiscUseDvd5,      // %s = MB, %s = percent
  CliDiscUseDvd9,      // %s = MB, %s = percent
  CliDiscUseTooLarge,  // %s = MB, %s = percent
  CliHintImportFolder,
  CliTrackWritten,  // %s = name under the output folder, %s = duration
  CliChaptersNeedsIfo,
  BurnProgress,        // %s = drive
  BurnProgramMissing,  // %s = program
  BurnCancelled,
  BurnFailed,  // %s = program, %s = exit status, %s = its last message
  CliCmdBurn,
  CliOptDevice,
  CliOptSpeed,
  CliBurnOneSource,
  CliBurnNoDrive,
  CliBurnDrives,  // %s = the drives found
  CliBurnDone,  // %s = drive  // %s = the source given  // %s = folder, %s = count, %s = the first
                // names
  // Why a schedule file is not used: %s = the byte offset of the first entry at fault
  SchedCutShort,
  SchedScrExtension,
  SchedNoFirstNav,
  SchedMissingPicture,
  SchedPictureScr,
  SchedPictureAfter,
  SchedAudioPts,
  SchedVobuEa,
  SchedVobuTimes,
  SchedElapsed,
  SchedNavScr,
  SchedScrClose,
  SchedScrAfter,
  SchedScrBefore,
  SchedLastScr,
  SchedEmpty,
  SchedAudioShort,  // %s = seconds held, %s = seconds needed
  SchedNoVobuAfter,
  // The window's texts that its models word (the dialog templates' own texts follow).
  SizeDisplay,           // static 110: printf fields %d and %03d
  BackColorTransparent,  // row 0 of the subtitle background list
  BackColorRow,          // rows 1–14: printf fields %2d (row) and %d (per cent)
  BackColorOpaque,       // row 15
  // The texts of the dialog templates, by control: the window renders them in its
  // language through the table.
  WinInputFiles,
  WinCut,
  WinCopy,
  WinInsert,
  WinAppend,
  WinTitleSplit,
  WinUseTemplate,
  WinBrowse,
  WinOutputFolder,
  WinSizeDisplayEmpty,
  WinPlay,
  WinSettingsButton,
  WinHelp,
  WinExtract,
  WinBuild,
  WinExit,
  WinMenuFile,
  WinMenuAbout,
  WinPathCaption,
  WinFolderCaption,
  WinDriveCaption,
  WinFileCaption,
  WinCancel,
  WinSelectAll,
  WinSelectNone,
  WinSplitChapters,
  WinSplitCells,
  WinSplitSilence,
  WinDetailButton,
  WinDownsample,
  WinDetailTitle,
  WinSilenceSplit,
  WinNoSilenceSplit,
  WinSilenceLevel,
  WinSilenceTime,
  WinSeconds,
  WinMinInterval,
  WinSet,
  WinSettingsTitle,
  WinPlayerHeading,
  WinBrowseR,
  WinAttributeHeading,
  WinNextTitle,
  WinEndless,
  WinStopEachTitle,
  WinRepeatInTitle,
  WinAutoPlay,
  WinMenuKeyNext,
  WinVtsAttributes,
  WinVtsAttributesTip,  // the tooltip of check box 110
  WinRegionAll,
  WinVobuPointer,
  WinAspect,
  WinGapless,
  WinCellIdLabel,
  WinVobFirst,
  WinCellFirst,
  WinCellIdAuto,
  WinRateConvHeading,
  WinTypeI,
  WinTypeII,
  WinTypeHq,
  WinImport,
  WinLongTracks,
  WinPictures,
  WinMenu,
  WinNowPlaying,
  WinCaptionHeading,
  WinCaptions,
  WinCaptionsOn,
  WinBackColor,
  WinLpcmFormat,
  WinProgressTitle,
  WinAboutTitle,
  WinAboutLine,
  WinAboutEdition,
  WinHelpTitle,
  WinOpenInBrowser,
  WinCloseHelp,
  RowRecommended,   // a silence detector row: %s = its value
  HelpWindowTitle,  // the help document's title
  // Region 2 said plainly where the window shows it: the final message, check box 104
  RegionNoteWindow,
  RegionTooltip,
  PlayerPathTooLong,  // the settings dialog's player path does not fit in the settings file
  // Cue sheets: the refusal (%s = sheet, line number, line text, reason) and its reasons.
  CliOptNowPlaying,
  CliSummaryTrackName,  // %s = chapter, %s = "Title — Artist"
  CueRefused,
  CueUnreadable,  // %s = sheet
  CueSyntax,
  CueBadTime,          // %s = the time
  CueFramesTooLarge,   // %s = the time
  CueSecondsTooLarge,  // %s = the time
  CueTrackBeforeFile,
  CueIndexOutsideTrack,
  CueTrackNumber,  // %s = the number
  CueIndexNumber,  // %s = the number
  CueNotAudio,     // %s = the track's type
  CueNoIndex01,
  CueNoTracks,
  CueIndexNotIncreasing,
  CueIndexPastEnd,    // %s = the file's length as mm:ss:ff
  CueFileMissing,     // %s = the file
  CueFileNotRegular,  // %s = the file
  CueFileOutside,     // %s = the file
  CueFileUnusable,    // %s = the file's own refusal
  CueNoReader,
  CliOptAuthorBurn,
  CliBurnOptionsNeedBurn,
  // New messages go above this one, which stays last: kMsgCount counts up to it, and the
  // table's test walks every message below kMsgCount.
  CliExtractAbout,
};

// One past the last message, for walking the whole table.
constexpr int kMsgCount = static_cast<int>(Msg::CliExtractAbout) + 1;

// A text in both languages.
struct Rendering {
  std::string_view ja;
  std::string_view en;
  std::string_view In(Language lang) const { return lang == Language::English ? en : ja; }
};

Rendering Renderings(Msg msg);
std::string_view Text(Msg msg, Language lang);

// The message of a build result code (conversion 1–7, WAVE probe 10–14, output and
// limits 15–18, template 20–24, caption 30, subtitle size 40, cancel 100); any other
// code gives the unknown-error text. Codes 30 and 40 carry %s/%d fields for Fill().
std::string_view BuildResultMessage(Code code, Language lang);
// The same for a code carried as its number (any number outside the table: unknown).
std::string_view BuildResultMessage(int code, Language lang);

// The message of a template probe result (1, 2, 3, 5, 6): the template codes of the
// build for 1, 2, 3 and 6; other results give the unknown-error text.
std::string_view TemplateProbeMessage(int result, Language lang);

// The message the main dialog shows for a CheckWave code when a file is added: the
// quoted path followed by the text of the code.
std::string WaveAddMessage(int code, int exe_data_enable, const std::string& path, Language lang);
// A length in whole seconds as minutes and seconds ("6分50秒", "6 min 50 s").
std::string LengthText(uint64_t seconds, Language lang);

// Replaces the printf-style fields %s and %d of `fmt`, in order, by `args`; "%%" gives
// "%". Fields without an argument are left empty.
std::string Fill(std::string_view fmt, std::initializer_list<std::string_view> args);

}  // namespace brisalto::text
