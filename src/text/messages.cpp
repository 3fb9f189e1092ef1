/*
 * Holds the fixed texts as Japanese and English pairs and turns codes into text. Renderings is the
 * lookup for Msg and Of the one for Code; each hands over to the other, Of for the unknown-error
 * text and Renderings for wordings a Msg shares with a Code. Text and BuildResultMessage choose
 * one language from a pair, while WaveAddMessage and TemplateProbeMessage first map a number to an
 * entry. An entry with placeholders is finished by Fill, which puts values in strictly by
 * position, so both languages of an entry must take the same values in the same order.
 */
#include "text/messages.h"

#include <vector>

namespace brisalto::text {

// Declared ahead because Of and Renderings call each other. It stands outside the unnamed
// namespace so that it names the function defined further down; inside, it would declare a second,
// internal Renderings and make calls ambiguous. The mutual calls come to an end because Of asks
// only for UnknownError, which is a literal pair, and Renderings asks Of only for codes that have
// a case of their own.
Rendering Renderings(Msg msg);

namespace {

// Finds the pair for a build result with a switch, Japanese first and English second. There is no
// default label, so a compiler's -Wswitch warning can point out a Code that was added without a
// text. A value no case names, which the cast in the int overload of BuildResultMessage can
// produce, drops out of the switch and gets the unknown-error pair instead of failing.
Rendering Of(Code code) {
  switch (code) {
    // The Conv codes mirror the plainer Wave and output codes below, with the conversion named in
    // brackets so that the reader can tell which step failed. Keep the bracket when rewording one
    // of them; without it the two messages could not be told apart.
    case Code::ConvInputMissing:
      return {"入力ファイルが見つかりません（サンプリング変換時）.",
              "The input file is not found (during sample-rate conversion)."};
    case Code::ConvReadError:
      return {"ファイルの読み込みでエラーが発生しました（サンプリング変換時）.",
              "An error occurred while reading the file (during sample-rate conversion)."};
    case Code::ConvNotWave:
      return {"WAVEファイルではありません（サンプリング変換時）.",
              "Not a WAVE file (during sample-rate conversion)."};
    // This is the check on a 44.1 kHz input. WaveBadFormat and Msg::ConvNot48kStereo word the same
    // demand for 48 kHz, so the rate is the part that must not be copied from one to the other.
    case Code::ConvNotPcm:
      return {"PCM, 44.1KHz, ステレオではありません（サンプリング変換時）.",
              "Not PCM, 44.1 kHz, stereo (during sample-rate conversion)."};
    case Code::ConvTooLarge:
      return {"WAVEファイルのサイズが大きすぎます（サンプリング変換時）.",
              "The WAVE file is too large (during sample-rate conversion)."};
    case Code::ConvCannotCreate:
      return {"出力ファイルが作成できません（サンプリング変換時）.",
              "The output file cannot be created (during sample-rate conversion)."};
    case Code::ConvWriteError:
      return {"出力ファイルの書き込みでエラーが発生しました（サンプリング変換時）.",
              "An error occurred while writing the output file (during sample-rate conversion)."};
    // Msg::InputFileMissing returns this same pair through Of, so a change of wording here also
    // changes that message. WaveTooShort, CannotCreate and WriteError are shared in the same way,
    // by InputReadError, TrackCannotCreate and TrackWriteError.
    case Code::WaveCannotOpen:
      return {"入力ファイルが見つかりません.", "The input file is not found."};
    // The text speaks of a read error, not of length, and WaveAddMessage groups this code with
    // WaveCannotOpen under its own read-error text as well. Wording about a short file would not
    // suit Msg::InputReadError, which borrows this pair.
    case Code::WaveTooShort:
      return {"ファイルの読み込みでエラーが発生しました.",
              "An error occurred while reading the file."};
    case Code::WaveNotWave:
      return {"WAVEファイルではありません.", "Not a WAVE file."};
    case Code::WaveBadFormat:
      return {"PCM, 48KHz, ステレオではありません.", "Not PCM, 48 kHz, stereo."};
    case Code::WaveTooLarge:
      return {"WAVEファイルのサイズが大きすぎます.", "The WAVE file is too large."};
    case Code::CannotCreate:
      return {"出力ファイルが作成できません.", "The output file cannot be created."};
    case Code::WriteError:
      return {"書き込みエラーが発生しました.", "A write error occurred."};
    case Code::TooLarge:
      return {"出力データが大きすぎます（1VTSで9GBを超えました）.",
              "The output data is too large (over 9 GB in one VTS)."};
    // The Japanese text writes the limit in full-width digits, so a search for 255 finds only the
    // English one. Both must be edited if the limit moves; TooManyTitles has the same trait with
    // its 99.
    case Code::TooManyCells:
      return {"セル数が２５５を超えました.\n複数のタイトルに分割してください.",
              "More than 255 cells.\nSplit into several titles."};
    case Code::TemplateCannotOpen:
      return {"雛形ファイルが開けません.", "The template file cannot be opened."};
    case Code::TemplateNoLpcm:
      return {"雛形ファイルにリニアPCM音声がありません.",
              "The template file has no linear PCM audio."};
    case Code::TemplateBadFormat:
      return {"雛形ファイルの形式が異常です.", "The template file's format is not valid."};
    case Code::TemplateTooShort:
      return {"WAVEファイルに対して、雛形ファイルの長さが足りません.",
              "The template file is too short for the WAVE files."};
    // Takes four values in this order: file name, line number, the text of that line, and a
    // closing explanation that stands alone on the last line. Fill treats %d just like %s, so the
    // line number has to arrive as text when Fill is used.
    case Code::CaptionInvalid:
      return {
          "字幕ファイルの記述が正しくありません.\n\nファイル名：\n\"%s\"\n\n行番号＝%d：\n\"%"
          "s\"\n%s",
          "The caption file is not written correctly.\n\nFile name:\n\"%s\"\n\nLine "
          "%d:\n\"%s\"\n%s"};
    case Code::CaptionTooLarge:
      return {
          "字幕データ量が規格容量をオーバーしました.\n各ページの表示文字数を減らしてください."
          "\n\n"
          "ファイル名：\n\"%s\"\n",
          "The caption data exceeds the capacity of the standard.\nShow fewer characters on each "
          "page.\n\nFile name:\n\"%s\"\n"};
    case Code::Cancelled:
      return {"DVD-Video Volumeの作成を中止しました.",
              "Making the DVD-Video volume was cancelled."};
    // Success has no wording in this lookup. Asking for it gives the unknown-error text, so test
    // for Ok before fetching a message; Msg::Finished holds the sentence for a good end.
    case Code::Ok:
      break;
  }
  return Renderings(Msg::UnknownError);
}

}  // namespace

// Returns the pair for a Msg, mostly literals written beside their case. When adding an entry,
// give both languages the same placeholders in the same order, because Fill cannot tell which
// value belongs where: in "%s is at %s Hz", swapping the two in one language would print the rate
// as the name. As in Of, the lack of a default label lets -Wswitch report a Msg without a case.
Rendering Renderings(Msg msg) {
  switch (msg) {
    // The doubled backslashes are C++ escapes; the reader sees C:\SAMPLE\VTS_01_1.VOB. Fill gives
    // backslashes no meaning, so they pass through it unchanged.
    case Msg::TemplateNotFullPath:
      return {"雛形ファイルはフルパス（例：C:\\SAMPLE\\VTS_01_1.VOB）で指定してください.",
              "Give the template file as a full path (for example C:\\SAMPLE\\VTS_01_1.VOB)."};
    case Msg::TemplateMissing:
      return {"雛形ファイルは存在しません.", "The template file does not exist."};
    case Msg::TooManyTitles:
      return {"タイトル数が９９個を超えています.", "There are more than 99 titles."};
    case Msg::TooManyTracks:
      return {"チャプタ数（曲数）が多過ぎます（１タイトル当たり最大127個）.",
              "Too many chapters (tracks) (at most 127 per title)."};
    case Msg::NoWaveFiles:
      return {"WAVEファイルがありません.", "There are no WAVE files."};
    case Msg::OutputNotFullPath:
      return {"出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください.",
              "Give the output folder as a full path (for example C:\\VIDEO_TS)."};
    case Msg::OutputCannotCreate:
      return {"出力先フォルダが作成できません.", "The output folder cannot be created."};
    case Msg::TemplateFolderIsOutput:
      return {"雛形ファイルが存在するフォルダーと出力先フォルダが同じです.",
              "The template file's folder and the output folder are the same."};
    case Msg::InputIsOldOutput:
      return {"%s は出力先フォルダの古い出力として削除されるファイルです. 入力には使えません.",
              "%s is among the old output files the output folder's preparation deletes; it "
              "cannot be an input."};
    // Takes the file, the missing bytes and the missing seconds, with the numbers already turned
    // into text. For 16-bit stereo at 48 kHz a second is 48000 * 2 * 2 = 192,000 bytes, so 96,000
    // missing bytes belong with 0.5 s.
    case Msg::WaveCutShort:
      return {
          "警告: %s は途中で切れています. ヘッダーの示す音声のうち %s バイト（%s 秒）が"
          "ありません. ある分だけを使います.",
          "warning: %s is cut short: %s bytes (%s s) of the audio its header gives are "
          "missing; what is there is used."};
    case Msg::TrackUnusable:
      return {"%s は見つからないか、使用できない形式のファイルです.",
              "%s is missing or is a file of a format that cannot be used."};
    // The bracketed %s takes a reason, and the PictureWhy entries below are worded for it: short,
    // in lower case and without a final stop. With PictureWhyAnimated the English reads "The
    // picture of a.flac is not used (it is an animation); the next one is tried."
    case Msg::PictureSkipped:
      return {"%s の画像は使いません（%s）. 次の画像を探します.",
              "The picture of %s is not used (%s); the next one is tried."};
    case Msg::PictureRefused:
      return {"%s は静止画にできません（%s）.", "%s cannot be the still picture (%s)."};
    case Msg::PictureNoLibraries:
      return {
          "画像を静止画にするライブラリ（libavcodec, libavformat, libswscale）が見つかりません.",
          "The libraries that make an image the still picture (libavcodec, libavformat, "
          "libswscale) cannot be found."};
    case Msg::PictureWhyCannotOpen:
      return {"開けません", "it cannot be opened"};
    // This reason has two placeholders of its own, so it must be filled before it is passed on as
    // the reason of PictureSkipped or PictureRefused. Fill does not look for placeholders inside
    // the values it inserts, and an unfilled reason would show its %s signs to the user.
    case Msg::PictureWhyTooLarge:
      return {"大き過ぎます. %sMiB, 一辺%s画素まで",
              "it is too large: up to %s MiB and %s pixels a side"};
    case Msg::PictureWhyNotAnImage:
      return {"画像ではありません", "it is not an image"};
    case Msg::PictureWhyAnimated:
      return {"動く画像です", "it is an animation"};
    case Msg::PictureWhyDamaged:
      return {"壊れているか途中で切れています", "it is damaged or cut short"};
    case Msg::PictureWhyUnsupported:
      return {"この色の形式は使えません", "its colour format cannot be shown"};
    case Msg::PictureWhyEncode:
      return {"MPEG-2 の静止画にできません", "no MPEG-2 picture could be made of it"};
    case Msg::TitleOver9Gb:
      return {"１タイトルで9GBを超えています.\n複数タイトルに分割してください.",
              "One title exceeds 9 GB.\nSplit it into several titles."};
    case Msg::OutputTooLarge:
      return {"出力データサイズが大き過ぎます.", "The output data is too large."};
    // The 20 min 30 s are 20 * 60 + 30 = 1,230 seconds for all the tracks of the title together,
    // not for each track. The figure is fixed text; GaplessTitleTooLongFormat is the variant that
    // takes its limit as a value.
    case Msg::GaplessTitleTooLong20:
      return {
          "ギャップレスのタイトルが長過ぎます（１タイトルの曲の合計で20分30秒まで）.\n"
          "複数タイトルに分割してください.",
          "A gapless title is too long (its tracks together up to 20 min 30 s).\n"
          "Split it into several titles."};
    // The values are the offending track, its rate and the rate of the title's first track. Both
    // rates are followed by Hz in the text, so they are given as 44100 or 48000, not as 44.1 or
    // 48.
    case Msg::GaplessMixedRates:
      return {
          "ギャップレスのタイトルの曲はすべて同じサンプリング周波数にしてください: %s は %s Hz, "
          "タイトルの最初の曲は %s Hz です.",
          "The tracks of a gapless title must share one sample rate: %s is at %s Hz, the "
          "title's first track at %s Hz."};
    case Msg::GaplessTitleTooLong180:
      return {
          "ギャップレスのタイトルが長過ぎます（１タイトルの曲の合計で180分30秒まで）.\n"
          "複数タイトルに分割してください.",
          "A gapless title is too long (its tracks together up to 180 min 30 s).\n"
          "Split it into several titles."};
    // The one value is the chosen format, such as 24/96. The 16/48 in the second sentence is fixed
    // in both languages and names the format the template route stays with.
    case Msg::TemplateNotLpcmFormat:
      return {
          "テンプレートの音声が選択したLPCM形式（%s）ではありません.\n"
          "テンプレートを使わずに作成するか、LPCM形式を16/48にしてください.",
          "The template's audio is not the chosen LPCM format (%s).\n"
          "Build without the template, or choose the LPCM format 16/48."};
    // Takes the format and then the longest length allowed. LengthText produces a fitting second
    // value: 410 seconds become "6 min 50 s", which gives "in the LPCM format 24/96 its tracks
    // together up to 6 min 50 s".
    case Msg::GaplessTitleTooLongFormat:
      return {
          "ギャップレスのタイトルが長過ぎます（LPCM形式%sでは１タイトルの曲の合計で%sまで）.\n"
          "複数タイトルに分割してください.",
          "A gapless title is too long (in the LPCM format %s its tracks together up to %s).\n"
          "Split it into several titles."};
    // The 4.3 GB here and the 4.7 GB of CliDiscUseDvd5 can describe the same disc: 4.7 billion
    // bytes are about 4.38 times 2 to the power of 30. Settle which unit is meant before making
    // the two figures agree.
    case Msg::SingleLayerQuestion:
      return {
          "片面１層のサイズ（4.3GB）を超えています.\nこのデータは、DVD-R/RWに書き込めません.\n"
          "実行を継続しますか？",
          "The size of a single-layer disc (4.3 GB) is exceeded.\nThis data cannot be written to a "
          "DVD-R/RW.\nContinue?"};
    // The # signs are part of what the user reads and stand for the digits of the file name. Fill
    // replaces only what follows a percent sign, so no number can be put in their place.
    case Msg::VobCannotCreate:
      return {"ファイル（VTS_##_#.VOB）が作成できません.",
              "A file (VTS_##_#.VOB) cannot be created."};
    case Msg::VtsInfoCannotCreate:
      return {"ファイル（VTS_##_0.*）が作成できません.", "A file (VTS_##_0.*) cannot be created."};
    case Msg::VobuPointerFailed:
      return {"VOBファイルの作成に失敗しました（VOBUポインタ設定時）.",
              "Making the VOB file failed (while setting the VOBU pointers)."};
    case Msg::VideoTsCannotCreate:
      return {"ファイル（VIDEO_TS.*）が作成できません.", "A file (VIDEO_TS.*) cannot be created."};
    case Msg::Finished:
      return {"正常終了しました.", "Finished successfully."};
    case Msg::ProgressBuilding:
      return {"DVD-Video Volume作成中", "Making the DVD-Video volume"};
    case Msg::ProgressVobuPointers:
      return {"VOBUﾎﾟｲﾝﾀ更新中", "Updating the VOBU pointers"};
    case Msg::ExitQuestion:
      return {"終了しますか？", "Quit?"};
    // The three patterns are spelled out in both languages because the answer allows files to be
    // deleted. If the set of files to be deleted changes, this question has to change with it, or
    // the user agrees to something other than what happens.
    case Msg::DeleteOldOutputQuestion:
      return {
          "出力先フォルダに『*.VOB,*.IFO,*.BUP』が既に存在します."
          "\nこれらをすべて削除してよいですか？",
          "The output folder already holds *.VOB, *.IFO and *.BUP files.\nDelete them all?"};
    case Msg::EntryIsFolder:
      return {"%s はフォルダです. 削除できません.", "%s is a folder. It cannot be deleted."};
    case Msg::CannotDeleteFile:
      return {"%s を削除できません.", "%s cannot be deleted."};
    case Msg::OutputFolderBusy:
      return {"出力先フォルダは他の処理が使用中です.",
              "The output folder is in use by another job."};
    case Msg::PlayerMissing:
      return {"指定した再生プログラムは存在しません.", "The player program given does not exist."};
    // This entry and the other one-value WaveAdd entries are what WaveAddMessage picks from; it
    // fills in only the path. A second placeholder in one of them would come out empty there.
    case Msg::WaveAddReadError:
      return {"\"%s\" の読み込みでエラーが発生しました.\nファイルの読み込みを中止します.",
              "\"%s\": an error occurred while reading it.\nReading the files stops."};
    case Msg::WaveAddBadFormat:
      return {"\"%s\" は使用できないファイル形式です.\nファイルの読み込みを中止します.",
              "\"%s\" is of a file format that cannot be used.\nReading the files stops."};
    // WaveAddMessage takes this text when its exe_data_enable is 1 and WaveAddTooLong20 for any
    // other value. The two differ in the number of minutes alone, so keep the rest of their
    // wording alike.
    case Msg::WaveAddTooLong180:
      return {
          "\"%s\" "
          "は使用できないファイル形式です（180分以上のWAVE）.\nファイルの読み込みを中止します.",
          "\"%s\" is of a file format that cannot be used (a WAVE of 180 minutes or "
          "more).\nReading the files stops."};
    case Msg::WaveAddTooLong20:
      return {
          "\"%s\" "
          "は使用できないファイル形式です（20分以上のWAVE）.\nファイルの読み込みを中止します.",
          "\"%s\" is of a file format that cannot be used (a WAVE of 20 minutes or more).\nReading "
          "the files stops."};
    // Needs three values: path, format and longest length. WaveAddMessage supplies the path alone
    // and never chooses this entry, so the text has to be fetched with Text and filled directly.
    case Msg::WaveAddTooLongFormat:
      return {
          "\"%s\" "
          "は使用できないファイル形式です（LPCM形式%sでは%sを超えるWAVE）.\n"
          "ファイルの読み込みを中止します.",
          "\"%s\" is of a file format that cannot be used (in the LPCM format %s, a WAVE "
          "longer than %s).\nReading the files stops."};
    // LengthText fills this with whole minutes and the remaining seconds. There is no place for
    // hours, so the minutes can go past 59.
    case Msg::LengthMinSec:
      return {"%s分%s秒", "%s min %s s"};
    case Msg::WaveAddUnknown:
      return {
          "\"%s\" "
          "の読み込みでエラーが発生しました（不明のエラー）.\nファイルの読み込みを中止します.",
          "\"%s\": an error occurred while reading it (unknown error).\nReading the files stops."};
    case Msg::ConvNot48kStereo:
      return {"PCM, 48KHz, ステレオではありません（サンプリング変換時）.",
              "Not PCM, 48 kHz, stereo (during sample-rate conversion)."};
    case Msg::ExtractionCancelled:
      return {"音声抽出を中止しました.", "The audio extraction was cancelled."};
    // The Cap entries name neither file nor line. CaptionInvalid already gives both and leaves its
    // last %s open for a closing sentence, and a full sentence such as these fits there.
    case Msg::CapNoStart:
      return {"『@START』文がありません.", "There is no \"@START\" statement."};
    case Msg::CapTooManyPages:
      return {"字幕データが多すぎます（１曲500ページ以内）.",
              "Too much caption data (at most 500 pages per track)."};
    case Msg::CapNoTime:
      return {"時間情報が定義されていません.", "The time is not given."};
    case Msg::CapBadTime:
      return {"時間情報が正しくありません.", "The time is not valid."};
    case Msg::CapTimeNotAscending:
      return {"時間情報が昇順になっていません.", "The times are not in ascending order."};
    case Msg::CapTimeTooClose:
      return {"時間情報は0.25秒以上の間隔を空けてください.",
              "Leave at least 0.25 seconds between times."};
    case Msg::CapTimeFirst:
      return {"『@TIME』文を先に定義してください.", "Give a \"@TIME\" statement first."};
    case Msg::CapNoFontName:
      return {"フォント名が定義されていません.", "The font name is not given."};
    case Msg::CapFontNameNotQuoted:
      return {"フォント名が\" \"で囲まれていません.", "The font name is not enclosed in \" \"."};
    case Msg::CapNoFontSize:
      return {"フォントサイズが定義されていません.", "The font size is not given."};
    // The limits in the Cap texts are plain characters and are not taken from the code that tests
    // them. Moving a limit therefore means editing both strings as well: 10 and 72 here, 0 and 72
    // for the line spacing.
    case Msg::CapBadFontSize:
      return {"フォントサイズが正しくありません（有効値＝10～72）.",
              "The font size is not valid (valid values: 10 to 72)."};
    case Msg::CapBadLineSpacing:
      return {"行間の値が正しくありません（有効値＝0～72）.",
              "The line spacing is not valid (valid values: 0 to 72)."};
    case Msg::CapBadBold:
      return {"水平方向太字指定が正しくありません（有効値＝0, 1）.",
              "The horizontal bold flag is not valid (valid values: 0, 1)."};
    case Msg::CapNoPosX:
      return {"位置情報（Ｘ）が定義されていません.", "The position (X) is not given."};
    // Positions count from 0, so 0 to 719 covers 720 columns, and the 0 to 479 of CapBadPosY
    // covers 480 rows. Together that is the frame of an NTSC DVD picture.
    case Msg::CapBadPosX:
      return {"位置情報（Ｘ）が正しくありません（有効値＝0～719）.",
              "The position (X) is not valid (valid values: 0 to 719)."};
    case Msg::CapNoPosY:
      return {"位置情報（Ｙ）が定義されていません.", "The position (Y) is not given."};
    case Msg::CapBadPosY:
      return {"位置情報（Ｙ）が正しくありません（有効値＝0～479）.",
              "The position (Y) is not valid (valid values: 0 to 479)."};
    case Msg::CapNoColor:
      return {"色情報が定義されていません.", "The color is not given."};
    case Msg::CapBadColor:
      return {"色情報が正しくありません（有効値＝1～3）.",
              "The color is not valid (valid values: 1 to 3)."};
    // Three entries guard the @DIFF statement on a page: not on the first page, not twice, and not
    // after caption text. CapTextOnDiffPage covers the reverse order, text that follows a @DIFF,
    // so the pair keeps the two from mixing whichever comes first.
    case Msg::CapDiffOnFirstPage:
      return {"最初のページには『@DIFF』文は使えません.",
              "A \"@DIFF\" statement cannot be used on the first page."};
    case Msg::CapDiffTwice:
      return {"１ページに『@DIFF』文を２度使用することはできません.",
              "A \"@DIFF\" statement cannot be used twice on one page."};
    case Msg::CapDiffAfterText:
      return {"字幕文字列を定義したページには『@DIFF』文は書けません.",
              "A \"@DIFF\" statement cannot be written on a page that has caption text."};
    case Msg::CapTooManyLines:
      return {"字幕データが多すぎます（１曲5000行以内）.",
              "Too much caption data (at most 5000 lines per track)."};
    case Msg::CapBadDiffColor:
      return {"色情報が正しくありません（有効値＝各要素1～3）.",
              "The color is not valid (valid values: 1 to 3 for each element)."};
    case Msg::CapNoAdjust:
      return {"時間補正情報が定義されていません.", "The time adjustment is not given."};
    case Msg::CapBadAdjust:
      return {"時間補正情報が正しくありません（有効値＝-100.0～100.0）.",
              "The time adjustment is not valid (valid values: -100.0 to 100.0)."};
    case Msg::CapNotReserved:
      return {"『@....』は予約語ではありません.", "\"@....\" is not a reserved word."};
    case Msg::CapTextOnDiffPage:
      return {"『@DIFF』文を定義したページには字幕文字列は書けません.",
              "Caption text cannot be written on a page with a \"@DIFF\" statement."};
    case Msg::CapNoTimeForText:
      return {"『@TIME』文がありません.", "There is no \"@TIME\" statement."};
    case Msg::CapLineTooLong:
      return {"１行の文字数が多すぎます（全角72文字以内）.",
              "Too many characters on one line (at most 72 full-width characters)."};
    // Takes the character itself and then its code point as bare hexadecimal digits, since "U+" is
    // already in the text. For é the values are "é" and "00E9". CapNoFont takes the same two
    // values in the same order.
    case Msg::CapNotShiftJis:
      return {"『%s』（U+%s）はShift-JISで表せない文字です.",
              "\"%s\" (U+%s) is a character that Shift-JIS cannot hold."};
    case Msg::CapNoFont:
      return {"『%s』（U+%s）を描けるフォントがありません.",
              "No installed font can draw \"%s\" (U+%s)."};
    // A lyrics time tag counts hundredths of a second after a point, while the cue line of
    // LyrBadCueTime counts thousandths after a comma and always has hours. The tag [00:12.50] and
    // the cue time 00:00:12,500 are the same moment.
    case Msg::LyrBadStamp:
      return {"時間タグが正しくありません（[分:秒.百分の一秒]）.",
              "A time tag is not valid (write [mm:ss.xx])."};
    case Msg::LyrBadCueTime:
      return {"表示時間の行が正しくありません（時:分:秒,ミリ秒 --> 時:分:秒,ミリ秒）.",
              "A cue's time line is not valid (write HH:MM:SS,mmm --> HH:MM:SS,mmm)."};
    // The values are the file, the line number and the time found there. The text calls itself a
    // warning and says what follows from it: the line is left out, and nothing is said of the
    // track being refused.
    case Msg::LyrPastTrackEnd:
      return {"警告: %s の %s 行目（%s）は曲の終わりより後なので表示されません.",
              "warning: %s line %s (at %s) lies past the end of its track and is not shown."};
    case Msg::DeleteOldTracksQuestion:
      return {
          "出力先フォルダに『Track???.wav』が既に存在します."
          "\nこれらをすべて削除してよいですか？",
          "The output folder already holds Track???.wav files.\nDelete them all?"};
    case Msg::ProgressExtracting:
      return {"音声抽出中（VOB/VRO→WAVE）", "Extracting audio (VOB/VRO -> WAVE)"};
    // This entry and the three after it borrow a pair from Of so that the same failure reads the
    // same in both lookups. Each Code named here has a case in Of; one without a case would
    // silently turn into the unknown-error text.
    case Msg::InputFileMissing:
      return Of(Code::WaveCannotOpen);
    case Msg::InputReadError:
      return Of(Code::WaveTooShort);
    case Msg::TrackCannotCreate:
      return Of(Code::CannotCreate);
    case Msg::TrackWriteError:
      return Of(Code::WriteError);
    case Msg::NoExtractableAudio:
      return {"抽出可能な音声はありません.", "There is no audio that can be extracted."};
    case Msg::UnextractableQuestion:
      return {"抽出不可能な音声を検出しました.\n処理を継続しますか？",
              "Audio that cannot be extracted was found.\nContinue?"};
    case Msg::NoFileSelected:
      return {"ファイルが選択されていません.", "No file is selected."};
    case Msg::VtsiCannotOpen:
      return {"VTSIファイルが開けません.", "The VTSI file cannot be opened."};
    case Msg::VtsiBadFormat:
      return {"VTSIファイルの形式が異常です.", "The VTSI file's format is not valid."};
    case Msg::VtsiNoVob:
      return {"VTSIファイルに対応するVOBファイルが見つかりません.",
              "The VOB files of the VTSI file are not found."};
    // The active and the plain caption differ only in the filled or hollow diamond, and the file
    // list below follows the same pattern. Change the words in both forms together, or the caption
    // would change its wording when the list becomes active.
    case Msg::FolderListCaptionActive:
      return {"◆ﾌｫﾙﾀﾞ：", "◆Folders:"};
    case Msg::FolderListCaption:
      return {"◇ﾌｫﾙﾀﾞ：", "◇Folders:"};
    case Msg::FileListCaptionActive:
      return {"◆ﾌｧｲﾙ：", "◆Files:"};
    case Msg::FileListCaption:
      return {"◇ﾌｧｲﾙ：", "◇Files:"};
    case Msg::PasteOtherFolder:
      return {"異なるﾌｫﾙﾀﾞ間でﾌｧｲﾙの移動はできません.",
              "Files cannot be moved between different folders."};
    case Msg::PasteOverLimit:
      return {"データ数が上限値に達しました. これ以上挿入できません.",
              "The number of entries has reached its limit. No more can be inserted."};
    case Msg::BrowseTemplateCaption:
      return {"雛形ファイル選択", "Select the template file"};
    case Msg::BrowseOutputCaption:
      return {"出力先フォルダ選択", "Select the output folder"};
    case Msg::BrowseInputCaption:
      return {"入力ﾌｧｲﾙ選択", "Select input files"};
    case Msg::BrowsePlayerCaption:
      return {"再生プログラム選択", "Select the player program"};
    case Msg::BrowseExtractCaption:
      return {"音声抽出（VOB/VRO→WAVE）", "Audio extraction (VOB/VRO -> WAVE)"};
    // WinDetailTitle has the same English words, but its Japanese uses a half-width slash where
    // this one has a full-width slash. Text compared against one of them will not match the other
    // in Japanese.
    case Msg::ExtDetailCaption:
      return {"詳細設定（入力ｿｰｽ…VOB／VRO）", "Details (input source: VOB/VRO)"};
    // The & marks the letter that works as the shortcut key and is not shown by Qt's buttons.
    // Japanese puts the letter in brackets behind the words; English marks a letter in the word.
    // To show a real ampersand in such a text, write it twice.
    case Msg::BrowseConfirmSelect:
      return {"選択(&S)", "&Select"};
    case Msg::BrowseConfirmRead:
      return {"読み込み(&R)", "&Read"};
    // The English word holds no G, so the shortcut stands in brackets as in Japanese and the key
    // stays the same in both languages. WinSplitCells with B and WinDownsample with Q do likewise.
    case Msg::BrowseConfirmExtract:
      return {"抽出実行(&G)", "Extract (&G)"};
    case Msg::CaptionError:
      return {"エラー", "Error"};
    case Msg::CaptionConfirm:
      return {"確認", "Confirm"};
    case Msg::CaptionInfo:
      return {"情報", "Information"};
    case Msg::ButtonYes:
      return {"はい(&Y)", "&Yes"};
    case Msg::ButtonNo:
      return {"いいえ(&N)", "&No"};
    case Msg::ProgramFolderCannotCreate:
      return {"プログラムフォルダ %s を作成できません", "cannot create the program folder %s"};
    // This must stay a literal pair. Of falls back on this entry, so returning Of of some Code
    // without a case from here would make the two functions call each other without end.
    case Msg::UnknownError:
      return {"不明のエラーが発生しました.", "An unknown error occurred."};
    // TemplateProbeMessage shows this for result 5. It is a Msg and not a Code, which is why that
    // function goes through Text for this one result and through BuildResultMessage for the rest.
    case Msg::TemplateResolutionUnknown:
      return {"雛形ファイルの映像解像度が判定できません.",
              "The video resolution of the template file cannot be determined."};
    // There is no space between the placeholder and --help, so a command must bring its own
    // trailing space. "author " gives 'brisalto author --help', and an empty value gives 'brisalto
    // --help' without a double space.
    case Msg::CliTryHelp:
      return {"'brisalto %s--help' で使い方を表示します.", "Try 'brisalto %s--help'."};
    case Msg::CliUnknownCommand:
      return {"'%s' というコマンドはありません", "unknown command '%s'"};
    case Msg::CliUnknownOption:
      return {"%s: '%s' というオプションはありません", "%s: unknown option '%s'"};
    case Msg::CliDidYouMean:
      return {"'%s' のことですか？", "Did you mean '%s'?"};
    // The values are the command, the option and a description of the values it takes. CliBadValue
    // below has the rejected value in second place and the option in third, so an argument list
    // cannot be carried over from one to the other.
    case Msg::CliNeedsValue:
      return {"%s: %s には値が必要です（%s）", "%s: %s needs a value (%s)"};
    // For example, the values author, 5, --region and all fill this as "author: bad value '5' for
    // --region (allowed: all)". The rejected text is quoted so that an empty value or one with
    // blanks can still be seen.
    case Msg::CliBadValue:
      return {"%s: '%s' は %s の値に使えません（使える値：%s）",
              "%s: bad value '%s' for %s (allowed: %s)"};
    case Msg::CliTakesNoValue:
      return {"%s: %s は値をとりません", "%s: %s takes no value"};
    case Msg::CliRequired:
      return {"%s: %s を指定してください", "%s: %s is required"};
    case Msg::CliNothingGiven:
      return {"%s: %s が指定されていません", "%s: no %s given"};
    case Msg::CliPathTooLong:
      return {"%s: パスが長すぎます: %s", "%s: path too long: %s"};
    case Msg::CliFolderUnreadable:
      return {"%s: フォルダ %s を読めません", "%s: cannot read folder %s"};
    case Msg::CliFolderEmpty:
      return {"%s: %s に *.wav ファイルがありません", "%s: no *.wav files in %s"};
    case Msg::CliTooManyTracks:
      return {"%s: 曲数が1000を超えています", "%s: more than 1000 tracks"};
    // The command name is written into this text and not passed as a value, unlike in the entries
    // above that begin with %s. It therefore suits only the extract command, as do the other
    // entries that start with "extract:".
    case Msg::CliChaptersOneIfo:
      return {"extract: --split chapters には VTS_nn_0.IFO を1つ指定してください",
              "extract: --split chapters takes one VTS_nn_0.IFO"};
    case Msg::CliTooManySources:
      return {"extract: 入力は1000個までです", "extract: at most 1000 sources"};
    case Msg::CliNotAFile:
      return {"extract: '%s' はファイルではありません", "extract: '%s' is not a file"};
    case Msg::CliCannotWrite:
      return {"%s に書き込めません", "cannot write %s"};
    case Msg::CliCannotCreate:
      return {"%s を作成できません", "cannot create %s"};
    case Msg::CliCannotWriteCaptions:
      return {"%s の字幕ファイルに書き込めません", "cannot write the caption file of %s"};
    // The bracketed value is the reason the schedule was turned down, and the Sched entries near
    // the end of this switch are phrased for it. With SchedEmpty it reads "BRISALTO.EXT is not
    // used (an empty schedule); the built-in schedule applies".
    case Msg::CliScheduleRefused:
      return {"BRISALTO.EXT は使いません（%s）. 組み込みのスケジュールを使います",
              "BRISALTO.EXT is not used (%s); the built-in schedule applies"};
    // This and the next entry show the prompt together with the answer that was taken for the
    // user, so a log looks as it would after a typed reply. They repeat the "[y/N] " of
    // CliAskPrompt and should change with it.
    case Msg::CliAnsweredYes:
      return {"[y/N] y (--yes)", "[y/N] y (--yes)"};
    case Msg::CliAnsweredNoTerminal:
      return {"[y/N] n（端末がありません. はいと答えるには --yes を付けてください）",
              "[y/N] n (no terminal; give --yes to answer Yes)"};
    // The trailing space separates the prompt from what the user types, and the capital N marks No
    // as the default answer.
    case Msg::CliAskPrompt:
      return {"[y/N] ", "[y/N] "};
    // The path stands in escaped quotes because the command is meant to be copied into a shell,
    // where a folder name with a blank would otherwise split into two arguments.
    case Msg::CliHintExtended:
      return {
          "20分30秒を超える曲には --long を付けてください（または拡張スケジュールを一度書き出して"
          "ください: brisalto schedule --extended -o \"%s\"）",
          "for tracks over 20 min 30 s, give --long (or write the extended schedule once: "
          "brisalto schedule --extended -o \"%s\")"};
    // The prefix comes from this entry alone, so hint texts such as CliHintExtended or
    // CliHintNotFolder do not carry one. Writing it into them as well would print it twice.
    case Msg::CliHint:
      return {"ヒント: %s", "hint: %s"};
    case Msg::CliHintNotFolder:
      return {"%s はフォルダではありません", "%s is not a folder"};
    case Msg::CliHintCannotCreate:
      return {"フォルダ %s を作成できません", "the folder %s cannot be created"};
    case Msg::CliSummaryTitles:
      return {"%s タイトル: %s", "%s title(s) in %s"};
    case Msg::CliSummaryTitle:
      return {"  タイトル %s: %s チャプタ, %s, %s MB", "  title %s: %s chapter(s), %s, %s MB"};
    case Msg::CliSummaryTotal:
      return {"  合計 %s MB", "  total %s MB"};
    case Msg::CliSummaryDisc:
      return {"  再生モード %s, 自動再生 %s, %s", "  play mode %s, autoplay %s, %s"};
    // The list of places also appears in RegionNoteWindow and RegionTooltip. The three differ in
    // how they tell the user to lift the limit: a command-line option here, the name of a check
    // box there. Correct the list in all three.
    case Msg::CliRegion2Only:
      return {
          "リージョン2のみ（日本、ヨーロッパ、中東、南アフリカ、エジプト）: --region all "
          "でどの地域でも再生できます",
          "region 2 only (Japan, Europe, the Middle East, South Africa, Egypt): --region all "
          "plays everywhere"};
    case Msg::CliRegionAll:
      return {"全リージョン", "all regions"};
    case Msg::CliOn:
      return {"オン", "on"};
    case Msg::CliOff:
      return {"オフ", "off"};
    case Msg::CliProgressTitle:
      return {"タイトル %s/%s", "title %s of %s"};
    case Msg::CliProgressTime:
      return {"経過 %s 残り %s", "%s elapsed, %s left"};
    // The last placeholder directly follows "audio" inside the bracket and is there for an
    // optional addition. CliScheduleOneMore fits it; an empty value closes the bracket at once.
    case Msg::CliScheduleWritten:
      return {"%s: %s バイト, %s VOBU, %s オーディオパック（%s 秒の音声%s）",
              "%s: %s bytes, %s VOBUs, %s audio packs (%s s of audio%s)"};
    // The English text begins with a space because it is attached straight to the word before it.
    // The Japanese needs none.
    case Msg::CliScheduleOneMore:
      return {"と VOBU 1つ", " and one VOBU more"};
    case Msg::CliSettingsReset:
      return {"# 既定値を %s に書き込みました", "# defaults written to %s"};
    // The values are the setting's name and its content. The limit counts bytes, not characters,
    // so a path written wholly in Japanese reaches it well before 259 characters.
    // PlayerPathTooLong states the same limit for the window.
    case Msg::CliSettingTooLong:
      return {"設定は保存しませんでした: %s は設定ファイルに収まりません（259バイトまで）: %s",
              "the settings were not saved: %s does not fit in the settings file (259 bytes at "
              "most): %s"};
    case Msg::CliDemoMade:
      return {"%s を作成しました（%s 秒, %s Hz）", "made %s (%s s, %s Hz)"};
    case Msg::CliDemoMadeCaptions:
      return {"%s を作成しました（1曲目の字幕）", "made %s (subtitles of the first track)"};
    case Msg::CliDemoPlay:
      return {"\n再生の例:\n  mpv dvd:// --dvd-device=%s\n  vlc dvd://%s\n",
              "\nPlay it with, for example:\n  mpv dvd:// --dvd-device=%s\n  vlc dvd://%s\n"};
    case Msg::CliHelpIntro:
      return {
          "Brisalto %s: WAVEファイルから音声だけの DVD-Video ボリュームを作成し、\n"
          "DVD-Video の VOB と DVD-VR の VRO ファイルのリニアPCM音声を WAVE ファイルに"
          "取り出します.\n",
          "Brisalto %s: audio-only DVD-Video volumes from WAVE files, and the LPCM audio of\n"
          "DVD-Video VOB and DVD-VR VRO files back into WAVE files.\n"};
    case Msg::CliHelpUsage:
      return {"使い方:", "usage:"};
    case Msg::CliHelpCommandUsage:
      return {"使い方: brisalto %s", "usage: brisalto %s"};
    case Msg::CliHelpGlobal:
      return {"全体のオプション（サブコマンドの前にも後にも書けます）:",
              "global options (before or after the sub-command):"};
    case Msg::CliHelpOptions:
      return {"オプション:", "options:"};
    // The exit codes follow the shell's custom of 128 plus the signal number: SIGINT is 2 and
    // gives 130, SIGTERM 15 gives 143, SIGHUP 1 gives 129. The language order told here is the one
    // ChooseLanguage follows after the --lang value, so a change there must be repeated in both
    // texts. The lines are broken by hand and end in a newline of their own.
    case Msg::CliHelpFooter:
      return {
          "メッセージは標準エラー出力に「見出し: 本文」の形で出します.\n"
          "終了ステータス: 0 正常終了, 1 失敗または「いいえ」, 2 使い方の誤り, 中止のときは"
          " 128 + シグナル番号\n"
          "（130 Ctrl-C/SIGINT, 143 SIGTERM, 129 SIGHUP）.\n"
          "設定、BRISALTO.EXT、BRISALTO.OBJ は $BRISALTO_HOME、なければ\n"
          "$XDG_DATA_HOME/brisalto、なければ ~/.local/share/brisalto に置きます.\n"
          "言語: --lang、BRISALTO_LANG、LANGUAGE、LC_ALL、LC_MESSAGES、LANG の順に決めます.\n"
          "ja* のロケールでは日本語、それ以外（C、POSIX、未設定を含む）では英語です.\n"
          "'brisalto help COMMAND' で各コマンドのオプションを表示します.\n",
          "Messages are the system's fixed texts on stderr as \"caption: text\".\n"
          "Exit status: 0 done, 1 failed or declined, 2 usage error, 128 + the signal when\n"
          "cancelled (130 Ctrl-C/SIGINT, 143 SIGTERM, 129 SIGHUP).\n"
          "Settings, BRISALTO.EXT and BRISALTO.OBJ live in $BRISALTO_HOME, else\n"
          "$XDG_DATA_HOME/brisalto, else ~/.local/share/brisalto.\n"
          "Language: --lang, else BRISALTO_LANG, else LANGUAGE, LC_ALL, LC_MESSAGES, LANG:\n"
          "Japanese for a ja* locale, English for every other (C, POSIX and none included).\n"
          "'brisalto help COMMAND' lists the options of a command.\n"};
    // Meant to be attached to the end of an option's description. English brings the separating
    // space itself; Japanese relies on the full-width bracket, which has room built in.
    case Msg::CliHelpDefault:
      return {"（既定値: %s）", " (default: %s)"};
    case Msg::CliHelpStored:
      return {"既定値は保存された設定（brisalto settings）です.",
              "Defaults are the stored settings (brisalto settings)."};
    case Msg::CliCmdAuthor:
      return {"VIDEO_TS ボリュームを作成します", "build a VIDEO_TS volume"};
    case Msg::CliCmdExtract:
      return {"VOB/VRO（または VTS_nn_0.IFO 1つ）から Track001.wav … を取り出します",
              "VOB/VRO (or one VTS_nn_0.IFO) to Track001.wav …"};
    case Msg::CliCmdProbe:
      return {"各ファイルの WAVE 検査結果とタグとヘッダを表示します",
              "WAVE check result, tags and header of each file"};
    // The 10,830 seconds are 180 * 60 + 30, the same 180 min 30 s that GaplessTitleTooLong180 and
    // CliOptLong state in minutes.
    case Msg::CliCmdSchedule:
      return {"組み込みまたは 10,830 秒のスケジュールを書き出します",
              "write the built-in or the 10,830-second schedule"};
    case Msg::CliCmdSettings:
      return {"保存された設定を表示（または初期化）します", "show (or reset) the stored settings"};
    case Msg::CliCmdDemo:
      return {"字幕付きのサンプル曲を作り、ボリュームにします",
              "make sample tracks with captions and author them"};
    case Msg::CliCmdHelp:
      return {"コマンドの使い方を表示します", "the usage of a command"};
    // The CliOpt entries describe one option each in a short phrase without a final stop, which
    // leaves room for CliHelpDefault behind it. They do not name the option they describe, so the
    // name has to be printed beside them.
    case Msg::CliOptYes:
      return {"確認にすべて「はい」と答えます（ないときは端末で尋ねます）",
              "answer Yes to every confirmation (else asked on a terminal)"};
    case Msg::CliOptLang:
      return {"メッセージの言語", "the language of the messages"};
    case Msg::CliOptQuiet:
      return {"エラーだけを出します", "print errors only"};
    case Msg::CliOptHelp:
      return {"この説明", "this text"};
    case Msg::CliOptVersion:
      return {"バージョン", "the version"};
    case Msg::CliOptOutput:
      return {"出力先フォルダ", "the output folder"};
    case Msg::CliOptTitle:
      return {"次の INPUT のフォルダエントリから新しいタイトルにします",
              "the next INPUT's folder entry opens a new title"};
    case Msg::CliOptTemplate:
      return {"雛形ファイル（VTS_nn_n.VOB）を使います", "use a template file (VTS_nn_n.VOB)"};
    case Msg::CliOptNoTemplate:
      return {"雛形ファイルを使いません", "do not use the template file"};
    case Msg::CliOptSaveSettings:
      return {"この実行の設定を保存します", "store this run's settings"};
    case Msg::CliOptPlayMode:
      return {"タイトルの再生が終わった後", "what follows the end of a title"};
    case Msg::CliOptMenuKeyNext:
      return {"メニューキーで次のタイトルへ", "the menu key goes to the next title"};
    case Msg::CliOptAutoplay:
      return {"ディスクを入れると再生を始めます", "start playing when the disc is inserted"};
    case Msg::CliOptVtsAttributes:
      return {"タイトルセットの属性を書きます（ないと libdvdread を使う再生ソフトでは開けません）",
              "write the title-set attributes (players built on libdvdread refuse a volume "
              "without them)"};
    case Msg::CliOptRegion:
      return {"再生できるリージョン", "the regions the disc plays in"};
    case Msg::CliOptVobuPointers:
      return {"VOBU ポインタを更新します", "update the VOBU pointers"};
    case Msg::CliOptAspect:
      return {"画面の縦横比", "the display aspect ratio"};
    case Msg::CliOptCellIds:
      return {"セル番号の付け方", "how cell ids are counted"};
    case Msg::CliOptResampler:
      return {"44.1 kHz → 48 kHz 変換の方式", "the 44.1 kHz to 48 kHz converter"};
    case Msg::CliOptSubtitles:
      return {"字幕ファイル（*.atr）を使います", "use the caption files (*.atr)"};
    case Msg::CliOptSubtitlesOn:
      return {"字幕を表示した状態で始めます", "subtitles start shown"};
    case Msg::CliOptSubtitlesOff:
      return {"字幕を消した状態で始めます", "subtitles start hidden"};
    case Msg::CliOptSubtitleBackground:
      return {"字幕の背景色", "the subtitle background color"};
    case Msg::CliOptStopSequence:
      return {"最後に停止シーケンスを置きます", "end with a stop sequence"};
    case Msg::CliOptSplit:
      return {"新しい曲を始める位置", "where a new track starts"};
    case Msg::CliOptDownsample:
      return {"各曲を 44.1 kHz に変換します", "convert each track to 44.1 kHz"};
    case Msg::CliOptSilenceSplit:
      return {"無音モードで、無音の位置でも分割します", "in silence mode, split at silences too"};
    // The levels are listed one by one because only these seven are offered, from -80 to -42 dB in
    // steps of 6 except for the first, which is 8. The text is the same list in both languages.
    case Msg::CliOptSilenceLevel:
      return {"無音のしきい値 -80 -72 -66 -60 -54 -48 -42 dB",
              "threshold -80 -72 -66 -60 -54 -48 -42 dB"};
    case Msg::CliOptSilenceTime:
      return {"1～10 秒を超える無音", "a silence lasts more than 1 to 10 seconds"};
    case Msg::CliOptMinInterval:
      return {"無音での分割の最小間隔 5, 10, 30, 60 秒",
              "silence splits at least 5, 10, 30, 60 s apart"};
    case Msg::CliOptScheduleOutput:
      return {"書き出すスケジュールファイル", "the schedule file to write"};
    case Msg::CliOptExtended:
      return {"10,830 秒の拡張スケジュール", "the extended 10,830-second schedule"};
    case Msg::CliOptReset:
      return {"設定を既定値に戻して保存します",
              "reset the settings to their defaults and store them"};
    case Msg::CliOptDemoOutput:
      return {"サンプルを作るフォルダ", "the folder the demo is made in"};
    case Msg::CliOptGapless:
      return {"タイトルの曲を間を空けずにつなぎます",
              "a title's tracks follow each other without a gap"};
    case Msg::CliOptPictures:
      return {
          "各曲の画像（曲と同名の画像, 埋め込みのカバー, "
          "フォルダのカバー）を黒い静止画の代わりに表示します",
          "show each track's picture (an image named like the track, its embedded cover, "
          "the folder's cover) in place of the black still"};
    case Msg::CliOptPicture:
      return {"この画像をすべての曲の静止画にします", "show this image beside every track"};
    case Msg::CliOptMenu:
      return {"タイトルと曲を選べるディスクメニューを作ります",
              "make a disc menu: the titles and their tracks by name, chosen with the remote"};
    case Msg::MenuTitlesHeading:
      return {"タイトル", "Titles"};
    case Msg::MenuTitleN:
      return {"タイトル%s", "Title %s"};
    case Msg::MenuPreviousPage:
      return {"◀ 前のページ", "◀ Previous"};
    case Msg::MenuNextPage:
      return {"次のページ ▶", "Next ▶"};
    case Msg::MenuAllTitles:
      return {"タイトル一覧", "All titles"};
    // The values are the page shown and the number of pages, as in "2 / 5". Both languages are
    // alike, yet the entry still exists so that callers need no special case for it.
    case Msg::MenuPageOf:
      return {"%s / %s", "%s / %s"};
    case Msg::MenuCannotMake:
      return {"ディスクメニューが作成できません（%s）.", "The disc menu cannot be made (%s)."};
    case Msg::MenuNoLibraries:
      return {"FFmpeg のライブラリかフォントがありません",
              "FFmpeg's libraries or the fonts are missing"};
    // The values are the menu's name, its pages, its buttons and the verdict. With
    // VerTitleMenuName and VerOk the line reads "  title menu: 2 pages, 9 buttons: OK".
    case Msg::VerMenu:
      return {"  %s: %s ページ, %s ボタン: %s", "  %s: %s pages, %s buttons: %s"};
    // Page and button say where the press happened; the third value is where it led and the fourth
    // where its label promises to go. Swapping the last two would still read well but accuse the
    // wrong side.
    case Msg::VerMenuWrong:
      return {"%s ページ目のボタン %s が %s へ進みました（%s のはず）",
              "page %s, button %s led to %s (its label says %s)"};
    case Msg::VerTitleMenuName:
      return {"タイトルメニュー", "title menu"};
    case Msg::VerChapterMenuName:
      return {"タイトル %s のチャプターメニュー", "chapter menu of title %s"};
    case Msg::VerMenuButtons:
      return {"%s ページ目のボタンが %s 個です（%s 個のはず）",
              "page %s has %s buttons (its entries make %s)"};
    case Msg::VerChapterPlace:
      return {"タイトル %s のチャプター %s", "title %s, chapter %s"};
    // The article belongs to this text, so the menu names above are kept without one:
    // VerTitleMenuName and 2 give "the title menu, page 2". An article added to a name would
    // appear twice here and in VerOtherMenuPage.
    case Msg::VerMenuPage:
      return {"%s の %s ページ目", "the %s, page %s"};
    case Msg::VerOtherMenuPage:
      return {"%s の知らないページ", "a page of the %s not reached by its page buttons"};
    case Msg::CliOptImport:
      return {"WAVE 以外の形式（FLAC, AIFF, 24 ビット, モノラル …）を 48 kHz の複製にして使います",
              "read other forms (FLAC, AIFF, 24-bit, mono …) as 48 kHz copies"};
    case Msg::CliOptExtractResampler:
      return {"--downsample の変換の方式", "the converter of --downsample"};
    case Msg::CliOptJson:
      return {"結果を1つの JSON 文書として標準出力に出します",
              "the result as one JSON document on stdout"};
    case Msg::CliOptIso:
      return {"作成後にボリュームの ISO イメージを書き出します",
              "write an ISO image of the volume after the build"};
    case Msg::CliOptIsoOutput:
      return {"書き出す ISO イメージファイル", "the ISO image file to write"};
    // The rule for the id is written out again in CliOptAuthorVolumeId, CliBadVolumeId and
    // IsoBadVolumeId. It allows capitals, digits and the underscore: MY_DISC passes, while "My
    // disc" fails for its small letters and its blank.
    case Msg::CliOptVolumeId:
      return {"ISO イメージのボリューム ID（A-Z, 0-9, _ で1～32文字）",
              "the ISO image's volume id (1 to 32 of A-Z, 0-9 and _)"};
    case Msg::CliOptAuthorVolumeId:
      return {
          "ISO イメージのボリューム ID（A-Z, 0-9, _ で1～32文字. 既定値はタグかキューシートの"
          "最初のアルバム名, なければ BRISALTO）",
          "the ISO image's volume id (1 to 32 of A-Z, 0-9 and _; by default the first "
          "album the tags or the cue sheets name, else BRISALTO)"};
    case Msg::CliOptSubtitleLang:
      return {"タイトルセットに書く字幕の言語コード", "the subtitles' language code on the disc"};
    case Msg::CliOptLyricsFont:
      return {"歌詞ファイル（.lrc, .srt）のフォント", "the font of lyrics files (.lrc, .srt)"};
    case Msg::CliOptLyricsSize:
      return {"歌詞ファイルの文字の高さ（ピクセル）",
              "the character height of lyrics files, in pixels"};
    case Msg::CliOptLyricsPosition:
      return {"歌詞ファイルの行の位置（下・中央・上の中央揃え、または左上の X,Y）",
              "where lyrics lines go: centred at the bottom, middle or top, or from X,Y"};
    case Msg::CliLanguageCodes:
      return {"ISO 639-1 の2文字の言語コード（ja, en, fr, ko …）",
              "a two-letter ISO 639-1 code (ja, en, fr, ko …)"};
    case Msg::CliCmdIso:
      return {"作成済みボリュームの DVD-Video ISO イメージを書き出します",
              "a DVD-Video ISO image of a built volume"};
    case Msg::CliBadVolumeId:
      return {"%s: --volume-id は A-Z, 0-9, _ の1～32文字です",
              "%s: --volume-id takes 1 to 32 of A-Z, 0-9 and _"};
    case Msg::CliIsoOneFolder:
      return {"iso: ボリュームのフォルダ（VIDEO_TS またはその親）を1つ指定してください",
              "iso: one volume folder (VIDEO_TS or its parent)"};
    case Msg::CliNoVolume:
      return {"%s に DVD-Video ボリューム（VIDEO_TS.IFO）がありません",
              "no DVD-Video volume (VIDEO_TS.IFO) in %s"};
    case Msg::CliIsoWritten:
      return {"ISO イメージ %s, %s MB", "ISO image %s, %s MB"};
    // The Ref entries up to RefChunkBeforeData each give one reason why a file is not plain WAVE
    // input. They are phrases without a stop so that several can be joined with RefSeparator, for
    // example "mono, 24-bit samples".
    case Msg::RefFlacFile:
      return {"FLAC ファイル (WAVE ではありません)", "a FLAC file, not a WAVE file"};
    case Msg::RefOggFile:
      return {"Ogg ファイル (WAVE ではありません)", "an Ogg file, not a WAVE file"};
    case Msg::RefAiffFile:
      return {"AIFF ファイル (WAVE ではありません)", "an AIFF file, not a WAVE file"};
    case Msg::RefRf64File:
      return {"RF64 ファイル", "an RF64 file"};
    case Msg::RefWave64File:
      return {"Wave64 ファイル", "a Wave64 file"};
    case Msg::RefChunkBeforeFormat:
      return {"フォーマットチャンクの前に \"%s\" チャンク",
              "a \"%s\" chunk before the format chunk"};
    case Msg::RefNotWave:
      return {"WAVE ファイルではありません", "not a WAVE file"};
    case Msg::RefExtensible:
      return {"EXTENSIBLE 形式", "an EXTENSIBLE format header"};
    case Msg::RefFloat:
      return {"浮動小数点のサンプル", "floating-point samples"};
    case Msg::RefFormatTag:
      return {"PCM 以外の形式 (%s)", "format tag %s (not PCM)"};
    case Msg::RefMono:
      return {"モノラル", "mono"};
    case Msg::RefChannels:
      return {"%s チャンネル", "%s channels"};
    // This text ends in kHz, whereas RefImportRate ends in Hz. The same file therefore needs 44.1
    // here and 44100 there.
    case Msg::RefRate:
      return {"%s kHz", "%s kHz"};
    case Msg::RefBits:
      return {"%s ビットのサンプル", "%s-bit samples"};
    case Msg::RefBlockAlign:
      return {"ブロック長 %s", "block align %s"};
    case Msg::RefFormatChunkSize:
      return {"%s バイトのフォーマットチャンク", "a format chunk of %s bytes"};
    case Msg::RefNoData:
      return {"\"data\" チャンクがありません", "no \"data\" chunk"};
    case Msg::RefTwoFact:
      return {"2 つの \"fact\" チャンク", "two \"fact\" chunks"};
    case Msg::RefFactSize:
      return {"%s バイトの \"fact\" チャンク", "a \"fact\" chunk of %s bytes"};
    case Msg::RefChunkBeforeData:
      return {"サンプルデータの前に \"%s\" チャンク", "a \"%s\" chunk before the sample data"};
    // Japanese joins the reasons with its own comma and no space, English with a comma and a
    // space. A list joined with a fixed ", " would look wrong in Japanese, which is why the
    // separator is an entry of its own.
    case Msg::RefSeparator:
      return {"、", ", "};
    // Puts the finished reasons behind a heading. The parts nest from the inside out: "mono", then
    // RefImportable makes "mono; --import takes it", and this entry gives "reason: mono; --import
    // takes it".
    case Msg::RefLine:
      return {"理由: %s", "reason: %s"};
    case Msg::RefImportable:
      return {"%s (--import で取り込めます)", "%s; --import takes it"};
    // In this entry and the next ones the first value is the list of reasons already joined, and
    // the text adds what --import makes of the file. Here the second value is the number of
    // channels, in RefImportRefused it is a further reason.
    case Msg::RefTooManyChannels:
      return {"%s (%s チャンネルは取り込めません: モノラルかステレオのみ)",
              "%s; %s channels cannot be imported (mono or stereo only)"};
    case Msg::RefUnreadable:
      return {"%s (--import でも読めません)", "%s; --import cannot read it either"};
    case Msg::RefNoReader:
      return {"%s (libsndfile を読み込めません)", "%s; libsndfile cannot be loaded"};
    case Msg::RefImportRefused:
      return {"%s (--import でも取り込めません: %s)", "%s; --import refuses it: %s"};
    case Msg::RefImportRate:
      return {"%s Hz のサンプリング周波数", "a sample rate of %s Hz"};
    case Msg::RefRateNotNumber:
      return {"無限大か数でないサンプリング周波数",
              "a sample rate that is infinite or not a number"};
    case Msg::RefNoAudio:
      return {"音声のフレームがありません", "no audio frames"};
    case Msg::RefNotFinite:
      return {"数でないか無限大のサンプル", "samples that are not numbers or infinite"};
    case Msg::IsoBadVolumeId:
      return {"ボリューム ID '%s' は使えません: A-Z, 0-9, _ で1～32文字",
              "bad volume id '%s': 1 to 32 of A-Z, 0-9 and _"};
    case Msg::IsoNoVolume:
      return {"%s に DVD-Video ボリューム (VIDEO_TS.IFO) がありません",
              "no DVD-Video volume (VIDEO_TS.IFO) in %s"};
    case Msg::IsoThroughLink:
      return {"シンボリックリンク %s を通してイメージは書きません",
              "will not write the image through the symbolic link %s"};
    case Msg::IsoNotRegular:
      return {"%s は通常のファイルではありません", "%s is not a regular file"};
    case Msg::IsoInVolume:
      return {"%s はボリュームのファイルかそのフォルダの中です. イメージは別の場所に書いてください",
              "%s is a file of the volume or lies in its folder; write the image elsewhere"};
    // Asks before an existing file is overwritten; IsoNotReplaced is the matching report after a
    // No. That second text says plainly that no image was written, so a declined question is not
    // mistaken for a finished job.
    case Msg::IsoReplaceQuestion:
      return {"%s は既に存在します. ISO イメージで置き換えてよいですか？",
              "%s exists already. Replace it with the ISO image?"};
    case Msg::IsoNotReplaced:
      return {"%s は置き換えませんでした: ISO イメージは書いていません",
              "%s was not replaced: no ISO image was written"};
    case Msg::IsoNoStaging:
      return {"イメージ用の一時フォルダが作れません: %s",
              "cannot make a temporary folder for the image: %s"};
    case Msg::IsoCannotCreate:
      return {"%s が作成できません: %s", "cannot create %s: %s"};
    case Msg::IsoCannotWrite:
      return {"イメージが書き込めません: %s", "cannot write the image: %s"};
    case Msg::IsoCannotRename:
      return {"%s の名前を %s に変えられません: %s", "cannot rename %s to %s: %s"};
    // The program name is a value, but the package in the install advice is fixed text. Naming a
    // different program here would still tell the user to install genisoimage.
    case Msg::IsoProgramMissing:
      return {
          "%s が見つかりません: ISO イメージを書くにはインストールしてください (apt install "
          "genisoimage)",
          "%s was not found: install it (apt install genisoimage) to write an ISO image"};
    case Msg::IsoCannotStart:
      return {"%s が起動できません: %s", "cannot start %s: %s"};
    case Msg::IsoCancelled:
      return {"ISO イメージの作成を中止しました", "the ISO image was cancelled"};
    // The bracket takes how the program ended. IsoExitStatus and IsoBySignal are phrased for it,
    // giving for instance "genisoimage failed (exit status 1)". A program ended by a signal has no
    // exit status, hence two forms.
    case Msg::IsoProgramFailed:
      return {"%s が失敗しました (%s)", "%s failed (%s)"};
    case Msg::IsoExitStatus:
      return {"終了状態 %s", "exit status %s"};
    case Msg::IsoBySignal:
      return {"シグナルで終了", "ended by a signal"};
    case Msg::IsoProgress:
      return {"ISO イメージ", "ISO image"};
    case Msg::CliCmdVerify:
      return {"作成済みボリュームを再生機器のように辿って確かめます",
              "walk a built volume as players do and check it"};
    // A whole help page in one string, with the line breaks set by hand for a terminal. The two
    // languages break at different places, so each has to be wrapped anew after an edit. The exit
    // statuses at the end are a promise scripts can rely on.
    case Msg::CliVerifyAbout:
      return {
          "ボリューム（VIDEO_TS のフォルダ、その親、または ISO イメージ）を libdvdread で開き,\n"
          "libdvdnav で再生機器のように辿ります: ファーストプレイから, デスクトップの再生機器の\n"
          "開き方（タイトル1のあとタイトルメニュー）で, 各タイトルを始めから再生モードの約束まで.\n"
          "各チャプタのセルと NAV パック, IFO と BUP の一致, セルが VOB "
          "の内にあることを確かめます.\n"
          "INPUT（author と同じ指定）を付けると, 各チャプタの LPCM を元の曲と比べます.\n"
          "再生モードと自動再生は保存された設定か, author と同じオプションで指定します.\n"
          "すべて満たせば終了状態 0, そうでなければ 1 です.\n",
          "Opens the volume (a VIDEO_TS folder, its parent or an ISO image) through libdvdread\n"
          "and walks it through libdvdnav as players do: from first play, the way a desktop\n"
          "player opens a disc (title 1, then the title menu), and each title from its start\n"
          "to what its play mode promises. Checks every chapter's cells and NAV packs, that\n"
          "each IFO and its BUP are identical and that the cells lie inside the VOBs. With\n"
          "INPUTs (given as to author) each chapter's LPCM is compared with its source. The\n"
          "play mode and autoplay are the stored settings or the options author takes.\n"
          "Exit status 0 when everything holds, 1 otherwise.\n"};
    case Msg::CliOptVerify:
      return {"作成したボリュームを verify で確かめます", "check the built volume as verify does"};
    case Msg::CliOptVerifyJson:
      return {"結果を JSON で標準出力に書きます", "print the result as JSON on stdout"};
    case Msg::CliVerifyOneVolume:
      return {"verify: 最初にボリューム（フォルダまたは ISO イメージ）を1つ指定してください",
              "verify: name one volume (a folder or an ISO image) first"};
    case Msg::CliVtsAttributesWarning:
      return {
          "警告: VMGIにVTS属性がないボリュームは libdvdread を使う再生ソフト（VLC, mpv, "
          "Kodi）では開けません",
          "warning: a volume without the title-set attributes in the video manager does "
          "not open in players built on libdvdread (VLC, mpv, Kodi)"};
    case Msg::VerNoLibrary:
      return {"%s を読み込めません: verify には libdvdread と libdvdnav が要ります",
              "%s cannot be loaded: verify needs libdvdread and libdvdnav"};
    case Msg::VerVolume:
      return {"ボリューム %s", "volume %s"};
    // The first value is what was found to start, the second the verdict. VerTitleN, VerStop and
    // VerNothingStarts supply the former and VerOk or VerFail the latter: "  first play: title 1:
    // OK".
    case Msg::VerFirstPlay:
      return {"  ファーストプレイ: %s: %s", "  first play: %s: %s"};
    case Msg::VerPlayerOpen:
      return {"  タイトル1のあとタイトルメニュー: %s: %s",
              "  title 1, then the title menu: %s: %s"};
    // Five values: title number, chapter count, length, what follows the title, and the verdict.
    // The word "then" already stands in front of the fourth, so "title 2", "stop" or "no end"
    // complete it without a verb.
    case Msg::VerTitle:
      return {"  タイトル %s: %s チャプタ, %s, 次は %s: %s",
              "  title %s: %s chapter(s), %s, then %s: %s"};
    case Msg::VerReason:
      return {"    %s", "    %s"};
    case Msg::VerCompared:
      return {"  各チャプタの音声を元の曲と比べました",
              "  every chapter's audio compared with its source"};
    case Msg::VerNotCompared:
      return {"  音声は元の曲と比べていません", "  the audio was not compared with sources"};
    case Msg::VerAllHeld:
      return {"すべて満たしています", "everything holds"};
    case Msg::VerFaults:
      return {"%s 件の不具合", "%s fault(s)"};
    // The verdicts read the same in both languages, which lets a script look for OK or FAIL
    // without knowing the language of the run.
    case Msg::VerOk:
      return {"OK", "OK"};
    case Msg::VerFail:
      return {"FAIL", "FAIL"};
    case Msg::VerNothingStarts:
      return {"何も始まりません", "nothing starts"};
    case Msg::VerStop:
      return {"停止", "stop"};
    case Msg::VerTitleN:
      return {"タイトル %s", "title %s"};
    case Msg::VerNeverEnds:
      return {"終わりません", "no end"};
    case Msg::VerWalkFailed:
      return {"libdvdnav が失敗", "libdvdnav fails"};
    case Msg::VerCannotOpen:
      return {"libdvdread がボリュームを開けません: %s", "libdvdread does not open the volume: %s"};
    case Msg::VerIfoUnreadable:
      return {"libdvdread が %s を読めません", "libdvdread does not read %s"};
    case Msg::VerBupDiffers:
      return {"%s の BUP が IFO と違います（バイト %s から）",
              "the BUP of %s differs from its IFO (from byte %s)"};
    case Msg::VerBupUnreadable:
      return {"%s の IFO か BUP が読めません", "the IFO or BUP of %s cannot be read"};
    case Msg::VerNoTitles:
      return {"タイトルがありません", "no titles"};
    // The values are the cell, its last sector and the number of sectors in the VOBs. With sectors
    // counted from 0, a set of 1,000 sectors ends at sector 999, so a cell that ends at 1,000
    // already lies outside.
    case Msg::VerCellOutsideVobs:
      return {"セル %s の最後のセクタ %s が VOB（%s セクタ）の外にあります",
              "cell %s ends at sector %s, outside the VOBs (%s sectors)"};
    case Msg::VerCellMisordered:
      return {"セル %s のセクタの順が正しくありません", "cell %s has its sectors out of order"};
    case Msg::VerNavMissing:
      return {"セル %s: セクタ %s に VOBU の NAV パックがありません",
              "cell %s: no NAV pack at sector %s, where a VOBU starts"};
    // A NAV pack records the sector it stands in. The second value is where the pack was read and
    // the third what it claims about itself; a difference means that the addresses inside the pack
    // cannot be relied on.
    case Msg::VerNavOwnSector:
      return {"セル %s: セクタ %s の NAV パックが自分のセクタを %s としています",
              "cell %s: the NAV pack at sector %s gives its own sector as %s"};
    case Msg::VerNavVobuEnd:
      return {"セル %s: セクタ %s の VOBU の終わり %s がセルに合いません",
              "cell %s: the VOBU at sector %s ends at %s, which does not fit the cell"};
    case Msg::VerNavNextVobu:
      return {"セル %s: セクタ %s の NAV パックの次の VOBU へのリンク %s が違います",
              "cell %s: the NAV pack at sector %s links to the next VOBU as %s"};
    // Compares two ways to the same place: the start of the last VOBU as the cell's entry gives
    // it, and the place reached by following the links from one NAV pack to the next. The first
    // value after the cell is the former, the second the latter.
    case Msg::VerLastVobuStart:
      return {"セル %s: 最後の VOBU は %s とありますが NAV パックは %s に辿り着きます",
              "cell %s: its last VOBU is given as %s, its NAV packs lead to %s"};
    case Msg::VerReadError:
      return {"VOB のセクタ %s が読めません", "the VOBs cannot be read at sector %s"};
    case Msg::VerInputsDiffer:
      return {"ボリュームのチャプタ（%s）と指定された曲（%s）が合いません",
              "the volume's chapters (%s) do not match the tracks given (%s)"};
    case Msg::VerAudioDiffers:
      return {"チャプタ %s の音声が元の曲とサンプル %s（%s）で違います",
              "chapter %s differs from its source at sample %s (%s)"};
    // One of three findings about where a chapter ends. Here the disc stops before the source
    // does. VerAudioTail is for silence after the source that lasts longer than one VOBU, and
    // VerAudioTailLoud for anything after it that is not silent. A short silent tail is none of
    // these.
    case Msg::VerAudioShort:
      return {"チャプタ %s の音声が %s サンプルで終わり, 元の曲より短いです",
              "chapter %s ends after %s samples, before its source does"};
    case Msg::VerAudioTail:
      return {"チャプタ %s: 元の曲のあとに %s サンプルの無音があり, VOBU 1つより長いです",
              "chapter %s: %s samples of silence after its source, more than one VOBU"};
    case Msg::VerAudioTailLoud:
      return {"チャプタ %s: 元の曲のあとのサンプル %s が無音ではありません",
              "chapter %s: sample %s after its source is not silent"};
    case Msg::VerSourceUnreadable:
      return {"チャプタ %s の元の曲 %s が読めません",
              "the source of chapter %s (%s) cannot be read"};
    case Msg::VerFirstPlayWrong:
      return {"ファーストプレイが %s を始めます（設定では %s）",
              "first play starts %s (the settings promise %s)"};
    case Msg::VerPlayerOpenWrong:
      return {"タイトル1のあとタイトルメニューを呼ぶと %s が再生されます",
              "title 1, then the title menu plays %s first"};
    case Msg::VerCellOrder:
      return {"libdvdnav がセル %s に入りました（セル %s のはず）",
              "libdvdnav entered cell %s where cell %s was due"};
    case Msg::VerCellsMissing:
      return {"libdvdnav がセル %s から先を再生しません", "libdvdnav does not play cell %s on"};
    // The first value is what was seen after the title, the second what the play mode asks for:
    // "after the title: stop (the play mode promises title 2)". The pieces are the same ones
    // VerTitle uses.
    case Msg::VerFollower:
      return {"タイトルのあと %s（再生モードでは %s）",
              "after the title: %s (the play mode promises %s)"};
    case Msg::VerNavError:
      return {"libdvdnav: %s", "libdvdnav: %s"};
    case Msg::VerCancelled:
      return {"中止しました", "cancelled"};
    case Msg::CliOptDryRun:
      return {"調べて計画を示すだけで、何も書き込みません",
              "probe and plan, show what a build would make, and write nothing"};
    case Msg::CliDryRunHead:
      return {"試行: %s タイトル（%s には何も書き込みません）",
              "dry run: %s title(s) for %s (nothing written)"};
    // Same layout as CliSummaryTitle, with "about" before the size because nothing has been built
    // yet to measure. Keep the two in step so that a dry run can be compared with the real one
    // line by line.
    case Msg::CliDryRunTitle:
      return {"  タイトル %s: %s チャプタ, %s, 約 %s MB",
              "  title %s: %s chapter(s), %s, about %s MB"};
    case Msg::CliDryRunTrack:
      return {"    %s  %s  %s", "    %s  %s  %s"};
    case Msg::CliDryRunTotal:
      return {"  合計 約 %s MB", "  total about %s MB"};
    case Msg::CliConversion:
      return {"  %s: %s", "  %s: %s"};
    // The values are the rate before, the rate after and the converter. CliConvTypeI,
    // CliConvTypeII and CliConvHq are the names that fit the bracket, as in "44.1 kHz → 48 kHz
    // (TYPE-II)".
    case Msg::CliConvRate:
      return {"%s → %s (%s)", "%s → %s (%s)"};
    case Msg::CliConvTypeI:
      return {"TYPE-I", "TYPE-I"};
    case Msg::CliConvTypeII:
      return {"TYPE-II", "TYPE-II"};
    case Msg::CliConvHq:
      return {"libsoxr", "libsoxr"};
    case Msg::CliConvFloat:
      return {"%s ビット浮動小数点", "%s-bit float"};
    case Msg::CliConvMono:
      return {"モノラル → ステレオ", "mono → stereo"};
    case Msg::CliConvDithered:
      return {"ディザ付き", "dithered"};
    // The doubled percent sign comes out of Fill as a single one, so the values 2350 and 50 give "
    // 2350 MB — 50 % of a DVD-5 (4.7 GB), fits". Shown without Fill, the text would keep both
    // signs. All three CliDiscUse entries measure against a DVD-5, including those for data that
    // is too big for it.
    case Msg::CliDiscUseDvd5:
      return {"  %s MB — DVD-5 (4.7 GB) の %s %%, 収まります",
              "  %s MB — %s %% of a DVD-5 (4.7 GB), fits"};
    case Msg::CliDiscUseDvd9:
      return {"  %s MB — DVD-5 の %s %%, DVD-9 (8.5 GB) に収まります",
              "  %s MB — %s %% of a DVD-5, fits a DVD-9 (8.5 GB)"};
    case Msg::CliDiscUseTooLarge:
      return {"  %s MB — DVD-5 の %s %%, DVD-9 (8.5 GB) にも収まりません",
              "  %s MB — %s %% of a DVD-5, more than a DVD-9 (8.5 GB) holds"};
    case Msg::CliHintImportFolder:
      return {
          "%s には --import で取り込めるファイルが %s 個あります (%s): --import を付けてください",
          "%s holds %s file(s) that --import takes (%s): give --import"};
    case Msg::CliTrackWritten:
      return {"  %s  %s", "  %s  %s"};
    case Msg::CliChaptersNeedsIfo:
      return {
          "extract: --split chapters にはタイトルセットの VTS_nn_0.IFO か、ディスク全体"
          "（VIDEO_TS フォルダ、VIDEO_TS.IFO または ISO イメージ）を指定してください: '%s' は"
          "どちらでもありません",
          "extract: --split chapters takes a title set's VTS_nn_0.IFO or a whole disc (a "
          "VIDEO_TS folder, its VIDEO_TS.IFO or an ISO image); '%s' is neither"};
    case Msg::BurnProgress:
      return {"%s に書き込み中", "burning to %s"};
    case Msg::BurnProgramMissing:
      return {"%s が見つかりません. 書き込みには xorriso が必要です（Debian: apt install xorriso）",
              "%s is not found; burning needs xorriso (Debian: apt install xorriso)"};
    case Msg::BurnCancelled:
      return {"書き込みを中止しました", "burning was cancelled"};
    // The values are the program, its exit status and its last words or other detail. This text
    // speaks of an exit status only; BurnCancelled is the separate entry for a burn the user
    // stopped.
    case Msg::BurnFailed:
      return {"%s が終了コード %s で終わりました: %s", "%s ended with exit status %s: %s"};
    case Msg::CliCmdBurn:
      return {"ボリュームか ISO イメージを DVD±R/RW に書き込みます (xorriso)",
              "write a volume or an ISO image to a DVD±R/RW (xorriso)"};
    case Msg::CliOptDevice:
      return {"書き込むドライブ（/dev/sr0, stdio:FILE）; 省略時はシステムのドライブ",
              "the drive (/dev/sr0, stdio:FILE); without it the system's drive"};
    case Msg::CliOptSpeed:
      return {"書き込み速度（倍速）", "the writing speed (times)"};
    case Msg::CliBurnOneSource:
      return {"burn: ボリュームのフォルダか ISO イメージを1つ指定してください",
              "burn: give one volume folder or ISO image"};
    case Msg::CliBurnNoDrive:
      return {"burn: ドライブが見つかりません. --device で指定してください",
              "burn: no drive found; give --device"};
    case Msg::CliBurnDrives:
      return {"burn: ドライブが複数あります (%s). --device で選んでください",
              "burn: there are several drives (%s); choose one with --device"};
    case Msg::CliBurnDone:
      return {"%s に書き込みました", "written to %s"};
    case Msg::CliOptAuthorBurn:
      return {"作成後にボリュームを DVD±R/RW に書き込みます (xorriso; --device, --speed)",
              "burn the volume to a DVD±R/RW after the build (xorriso; --device, --speed)"};
    case Msg::CliBurnOptionsNeedBurn:
      return {"author: --device と --speed は --burn と一緒に指定してください",
              "author: --device and --speed go with --burn"};
    case Msg::CliOptLong:
      return {
          "BRISALTO.EXT がなくても 180分30秒までの曲を使えるよう、拡張スケジュールを"
          "メモリ上に作ります",
          "tracks up to 180 min 30 s without BRISALTO.EXT: the extension schedule is made "
          "in memory"};
    case Msg::CliOptAnyLpcm:
      return {
          "16/20/24 ビット、48/96 kHz、1〜8 チャンネルの LPCM もそのまま抽出します（20/24 ビットや"
          "3 チャンネル以上は WAVE_FORMAT_EXTENSIBLE）",
          "also extract LPCM of 16, 20 or 24 bits, 48 or 96 kHz and 1 to 8 channels as it is "
          "(WAVE_FORMAT_EXTENSIBLE above 16 bits or 2 channels)"};
    // The numbers 1 to 8 count the streams in the order they turn up in the source, not by a
    // number stored in the stream. A file whose only audio appears first is therefore stream 1,
    // whatever its kind.
    case Msg::CliOptStream:
      return {
          "抽出する音声ストリーム: auto は最初の LPCM ストリーム（なければ最初のストリーム）、"
          "1〜8 は現れる順の番号. LPCM は WAVE に、AC-3, DTS, MPEG オーディオはそのままの"
          "エレメンタリストリーム（Track001.ac3, .dts, .mp2）に",
          "the audio stream to extract: auto the first LPCM stream (else the first stream), 1-8 "
          "the streams in the order they appear; LPCM into WAVE, AC-3, DTS and MPEG audio as "
          "their elementary streams (Track001.ac3, .dts, .mp2)"};
    case Msg::StreamMissing:
      return {"音声ストリーム %s はありません（ストリームは %s 本です）.",
              "There is no audio stream %s (the source has %s)."};
    // A WAVE file states its sizes in 32-bit fields, which end at 4 GiB, and so long tracks have
    // to be split there. FLAC has no such field, hence the difference the text points out.
    case Msg::CliOptFormat:
      return {
          "トラックのファイル形式: wav または flac（LPCM のみ. FLAC は 24 ビットもそのまま、"
          "4 GiB で分けません）",
          "the tracks' file format: wav or flac (LPCM only; FLAC keeps 24 bits and is not "
          "split at 4 GiB)"};
    case Msg::TrackConvertFailed:
      return {"トラックを %s に変換できません（%s）.", "The track cannot be converted to %s (%s)."};
    case Msg::CliIsoUnusable:
      return {
          "extract: '%s' は ISO イメージですが、読める VIDEO_TS "
          "フォルダとタイトルセットがありません",
          "extract: '%s' is an ISO image without a VIDEO_TS folder and title sets that can "
          "be read"};
    case Msg::CliSummaryLpcm:
      return {"  音声 LPCM %s ビット %s kHz ステレオ（全タイトル）",
              "  audio LPCM %s-bit %s kHz stereo (every title)"};
    // The blanks after "tags" line the text up in a column and are the same in both languages. The
    // label itself stays English in the Japanese text, so the column keeps its width.
    case Msg::CliProbeNoTagLib:
      return {"  tags      読めません（libtag_c.so.0 を読み込めません. WAVE の INFO のみ）",
              "  tags      not read (libtag_c.so.0 cannot be loaded; a WAVE file's INFO only)"};
    case Msg::CliOptProbeLpcm:
      return {
          "この LPCM 形式のタイトルでの各ファイルの扱い（受け付けるか、その形式での"
          "バイト数と推定セクタ数）も表示します（16/48 以外）",
          "also judges each file for titles in this LPCM format (whether it is taken, its "
          "stream bytes and estimated sectors in that format; other than 16/48)"};
    // The limits follow from the byte rate. In stereo, 16/48 needs 48000 * 2 * 2 = 192,000 bytes a
    // second and 24/96 needs 96000 * 2 * 3 = 576,000, three times as much. So 1,230 seconds shrink
    // to 410, and the 10,830 of the extension schedule to 3,610.
    case Msg::CliOptLpcm:
      return {
          "全タイトルの LPCM 形式（ビット数/kHz: 16/48, 24/48, 16/96, 24/96, 20/48, "
          "20/96）。16/48 以外では各曲を元の分解能で取り込み、曲の長さの上限はバイト数に"
          "比例して短くなります（24/96 で 410 秒、拡張スケジュールでは 3610 秒）",
          "the LPCM format of every title (bits/kHz: 16/48, 24/48, 16/96, 24/96, 20/48, "
          "20/96); other than 16/48 each track is taken at its own resolution, and the "
          "longest track shrinks with the byte rate (410 s at 24/96, 3610 s with the "
          "extension schedule)"};
    // The Sched entries are phrases without a stop that say what is wrong and at which byte of the
    // schedule. Japanese puts the position first and English last, which is harmless here because
    // there is just one value; an added value would need the same order in both.
    case Msg::SchedCutShort:
      return {"バイト %s: 途中で切れたエントリ", "an entry cut short at byte %s"};
    // An SCR is a count of 90 kHz ticks with an extension that divides each tick into 300 steps of
    // the 27 MHz clock. The extension therefore runs from 0 to 299, and 300 would already be the
    // next tick.
    case Msg::SchedScrExtension:
      return {"バイト %s: 299 を超える SCR 拡張部", "an SCR extension above 299 at byte %s"};
    case Msg::SchedNoFirstNav:
      return {"バイト %s: SCR 0 の最初の NAV パックがありません",
              "no first NAV pack with SCR 0 at byte %s"};
    case Msg::SchedMissingPicture:
      return {"バイト %s: 映像パックの欠落", "a missing picture pack at byte %s"};
    case Msg::SchedPictureScr:
      return {"バイト %s: 映像パックの SCR", "a picture pack's SCR at byte %s"};
    case Msg::SchedPictureAfter:
      return {"バイト %s: 映像の後の映像パック", "a picture pack after the picture at byte %s"};
    case Msg::SchedAudioPts:
      return {"バイト %s: 順序の合わない音声 PTS", "an audio PTS out of order at byte %s"};
    case Msg::SchedVobuEa:
      return {"バイト %s: VOBU のパック数 (vobu_ea)", "a VOBU pack count (vobu_ea) at byte %s"};
    case Msg::SchedVobuTimes:
      return {"バイト %s: VOBU の開始または終了時刻", "a VOBU's start or end time at byte %s"};
    case Msg::SchedElapsed:
      return {"バイト %s: VOBU の経過時間", "a VOBU's elapsed time at byte %s"};
    case Msg::SchedNavScr:
      return {"バイト %s: NAV パック自身の SCR", "a NAV pack's own SCR at byte %s"};
    case Msg::SchedScrClose:
      return {"バイト %s: 直前に近すぎる SCR", "an SCR too close to the one before at byte %s"};
    case Msg::SchedScrAfter:
      return {"バイト %s: 目標より後の SCR", "an SCR after its target at byte %s"};
    case Msg::SchedScrBefore:
      return {"バイト %s: 目標より前の SCR", "an SCR before its target at byte %s"};
    case Msg::SchedLastScr:
      return {"バイト %s: 目標から外れた最後の SCR", "a last SCR off its target at byte %s"};
    case Msg::SchedEmpty:
      return {"空のスケジュール", "an empty schedule"};
    // The first value is how many seconds the audio packs cover, the second how many are needed.
    // This concerns the schedule as a whole, so unlike most of its neighbours it gives no byte
    // position.
    case Msg::SchedAudioShort:
      return {"音声パックが %s 秒分しかありません（%s 秒必要）",
              "audio packs for %s s only, %s s needed"};
    case Msg::SchedNoVobuAfter:
      return {"最後の音声を含む VOBU の後に VOBU がありません",
              "no VOBU after the one with the last audio"};
    // Needs a printf-style formatter and real integers: 4 and 52 give "4.052 GB". Fill would not
    // do, because it knows only a bare %d; it would fill the first number and leave "%03d"
    // standing in the text.
    case Msg::SizeDisplay:
      return {"DVDｲﾒｰｼﾞのｻｲｽﾞ：%d.%03d GB", "DVD image size: %d.%03d GB"};
    // The percent sign is single because this text is shown as it stands. Do not pass it to a
    // printf-style call, which would read "% t" as the start of a conversion. The leading space
    // lines the 0 up with the two-column numbers of BackColorRow.
    case Msg::BackColorTransparent:
      return {" 0：黒（100%透過）", " 0: black (100% transparent)"};
    // For printf-style formatting as well: %2d pads the number to two columns, and the doubled
    // sign prints one percent sign. The values 5 and 66 give " 5: blue (66% transparent)".
    case Msg::BackColorRow:
      return {"%2d：青（%d%%透過）", "%2d: blue (%d%% transparent)"};
    case Msg::BackColorOpaque:
      return {"15：青（不透明）", "15: blue (opaque)"};
    case Msg::WinInputFiles:
      return {"入力ﾌｧｲﾙ...", "Input files..."};
    case Msg::WinCut:
      return {"切取", "Cut"};
    case Msg::WinCopy:
      return {"ｺﾋﾟｰ", "Copy"};
    case Msg::WinInsert:
      return {"挿入", "Insert"};
    case Msg::WinAppend:
      return {"追加", "Append"};
    case Msg::WinTitleSplit:
      return {"ﾀｲﾄﾙ分割", "New title"};
    case Msg::WinUseTemplate:
      return {"雛形ﾌｧｲﾙを使用…", "Use a template…"};
    case Msg::WinBrowse:
      return {"参照...", "Browse..."};
    case Msg::WinOutputFolder:
      return {"出力先ﾌｫﾙﾀﾞ：", "Output folder:"};
    // This is SizeDisplay with 0 and 0 put in, written out for the label before a size is known.
    // Keep the words and the three decimals equal to that entry, or the label will jump when the
    // first real size appears.
    case Msg::WinSizeDisplayEmpty:
      return {"DVDｲﾒｰｼﾞのｻｲｽﾞ：0.000 GB", "DVD image size: 0.000 GB"};
    case Msg::WinPlay:
      return {"再生", "Play"};
    case Msg::WinSettingsButton:
      return {"設定...", "Settings..."};
    case Msg::WinHelp:
      return {"ﾍﾙﾌﾟ(&H)", "&Help"};
    case Msg::WinExtract:
      return {"音声抽出(&E)", "&Extract audio"};
    case Msg::WinBuild:
      return {"DVD-Video Volume作成(&G)", "&Generate DVD-Video"};
    case Msg::WinExit:
      return {"終了(&X)", "E&xit"};
    case Msg::WinMenuFile:
      return {"ﾌｧｲﾙ(&F)", "&File"};
    case Msg::WinMenuAbout:
      return {"ﾊﾞｰｼﾞｮﾝ情報(&A)...", "&About..."};
    case Msg::WinPathCaption:
      return {"ﾊﾟｽ名:", "Path:"};
    // The shortcut differs between the languages here, P in Japanese and O in English, so it
    // cannot be named in language-neutral help. WinSelectNone (Z and N) and WinSplitSilence (M and
    // S) differ as well.
    case Msg::WinFolderCaption:
      return {"ﾌｫﾙﾀﾞ(&P):", "F&olders:"};
    case Msg::WinDriveCaption:
      return {"ﾄﾞﾗｲﾌﾞ(&D):", "&Drives:"};
    case Msg::WinFileCaption:
      return {"ﾌｧｲﾙ(&F):", "&Files:"};
    case Msg::WinCancel:
      return {"ｷｬﾝｾﾙ(&C)", "&Cancel"};
    case Msg::WinSelectAll:
      return {"全選択(&A)", "Select &all"};
    case Msg::WinSelectNone:
      return {"選択解除(&Z)", "Select &none"};
    case Msg::WinSplitChapters:
      return {"ﾁｬﾌﾟﾀｰで分割(&A)", "Split at ch&apters"};
    case Msg::WinSplitCells:
      return {"ｾﾙで分割(&B)", "Split at cells (&B)"};
    case Msg::WinSplitSilence:
      return {"無音で分割(&M)", "Split at &silences"};
    case Msg::WinDetailButton:
      return {"設定(&T)...", "Se&ttings..."};
    case Msg::WinDownsample:
      return {"fs=44.1kHzにﾀﾞｳﾝｻﾝﾌﾟﾘﾝｸﾞ(&Q)", "Down-sample to fs=44.1kHz (&Q)"};
    case Msg::WinDetailTitle:
      return {"詳細設定（入力ｿｰｽ…VOB/VRO）", "Details (input source: VOB/VRO)"};
    case Msg::WinSilenceSplit:
      return {"無音で分割する", "Split at silences"};
    case Msg::WinNoSilenceSplit:
      return {"無音で分割しない", "Do not split"};
    case Msg::WinSilenceLevel:
      return {"無音と見なす音量：", "Silence below:"};
    case Msg::WinSilenceTime:
      return {"無音と見なす時間：", "Silence for:"};
    case Msg::WinSeconds:
      return {"秒", "s"};
    case Msg::WinMinInterval:
      return {"最低分割間隔：", "Min. interval:"};
    case Msg::WinSet:
      return {"設定(&S)", "&Set"};
    case Msg::WinSettingsTitle:
      return {"設定", "Settings"};
    case Msg::WinPlayerHeading:
      return {"《再生プレーヤー》", "Player"};
    case Msg::WinBrowseR:
      return {"参照(&R)...", "B&rowse..."};
    case Msg::WinAttributeHeading:
      return {"《属性設定》", "Attributes"};
    case Msg::WinNextTitle:
      return {"次のﾀｲﾄﾙを連続再生", "Play the next title"};
    case Msg::WinEndless:
      return {"ｴﾝﾄﾞﾚｽ再生", "Endless play"};
    case Msg::WinStopEachTitle:
      return {"ﾀｲﾄﾙ毎に再生終了", "Stop after each title"};
    case Msg::WinRepeatInTitle:
      return {"ﾀｲﾄﾙ内ﾘﾋﾟｰﾄ", "Repeat within the title"};
    case Msg::WinAutoPlay:
      return {"ﾃﾞｨｽｸを自動的に再生", "Play the disc by itself"};
    case Msg::WinMenuKeyNext:
      return {"ﾄｯﾌﾟﾒﾆｭｰﾎﾞﾀﾝでﾀｲﾄﾙ順送り", "Top menu key: next title"};
    case Msg::WinVtsAttributes:
      return {"VMGIにVTS属性を作成", "VTS attributes in the VMGI"};
    // Gives the same advice as CliVtsAttributesWarning, worded for a tooltip: it starts from the
    // switched-off state, since that is the setting with a consequence the user should know.
    case Msg::WinVtsAttributesTip:
      return {"切ると、libdvdread を使う再生ソフト（VLC, mpv, Kodi）ではボリュームを開けません",
              "Off: players built on libdvdread (VLC, mpv, Kodi) cannot open the volume"};
    case Msg::WinRegionAll:
      return {"ﾘｰｼﾞｮﾝNo. ALL", "Region: ALL"};
    case Msg::WinVobuPointer:
      return {"VOBUﾎﾟｲﾝﾀ更新", "Update VOBU pointers"};
    case Msg::WinAspect:
      return {"ｱｽﾍﾟｸﾄ比 16:9", "Aspect ratio 16:9"};
    case Msg::WinGapless:
      return {"曲間を空けない（ｷﾞｬｯﾌﾟﾚｽ）", "No gaps between tracks"};
    case Msg::WinCellIdLabel:
      return {"VOB／ｾﾙID設定：", "VOB/cell IDs:"};
    case Msg::WinVobFirst:
      return {"VOB優先", "VOB first"};
    case Msg::WinCellFirst:
      return {"ｾﾙ優先", "Cell first"};
    case Msg::WinCellIdAuto:
      return {"自動", "Automatic"};
    case Msg::WinRateConvHeading:
      return {"《ｻﾝﾌﾟﾘﾝｸﾞ周波数変換方式》", "Sample-rate conversion"};
    // The window adds a remark to the converter's name, while CliConvTypeI and CliConvTypeII keep
    // the bare name for the terminal. Both use the spelling TYPE-I and TYPE-II, so the user can
    // match them.
    case Msg::WinTypeI:
      return {"TYPE-I（従来方式）", "TYPE-I (old)"};
    case Msg::WinTypeII:
      return {"TYPE-II（改良型）", "TYPE-II (better)"};
    case Msg::WinTypeHq:
      return {"高音質 (libsoxr)", "Finest (libsoxr)"};
    case Msg::WinImport:
      return {"他の形式を取り込む (FLAC など)", "Import other forms (FLAC etc.)"};
    case Msg::WinLongTracks:
      return {"180分までの曲（拡張ｽｹｼﾞｭｰﾙをﾒﾓﾘに作成）",
              "Tracks up to 180 min (schedule made in memory)"};
    case Msg::WinPictures:
      return {"曲ごとの画像を表示（ｶﾊﾞｰ画像）", "Show each track's picture (cover image)"};
    case Msg::WinMenu:
      return {"ﾃﾞｨｽｸﾒﾆｭｰを作成", "Make a disc menu"};
    case Msg::WinNowPlaying:
      return {"曲の始めに曲名を表示", "Show each track's name at its start"};
    case Msg::WinCaptionHeading:
      return {"《字幕設定（雛形ﾌｧｲﾙ使用時は無効）》", "Subtitles (not with a template)"};
    case Msg::WinCaptions:
      return {"字幕を利用する", "Use subtitles"};
    case Msg::WinCaptionsOn:
      return {"再生開始時から字幕ON", "Subtitles on from the start"};
    case Msg::WinBackColor:
      return {"背景色：", "Background:"};
    case Msg::WinLpcmFormat:
      return {"LPCM形式：", "LPCM format:"};
    case Msg::WinProgressTitle:
      return {"進度表示", "Progress"};
    case Msg::WinAboutTitle:
      return {"バージョン情報", "About"};
    case Msg::WinAboutLine:
      return {
          "WAVE ファイルから音声の DVD-Video Volume を作成し、\nVOB/VRO から音声を取り出します.",
          "Makes audio DVD-Video volumes from WAVE files\nand takes the audio of VOB/VRO files "
          "back out."};
    case Msg::WinAboutEdition:
      return {"Linux 版 (Qt 6)", "Linux edition (Qt 6)"};
    case Msg::WinHelpTitle:
      return {"ﾍﾙﾌﾟ", "Help"};
    case Msg::WinOpenInBrowser:
      return {"ﾌﾞﾗｳｻﾞで開く(&B)", "Open in the &browser"};
    case Msg::WinCloseHelp:
      return {"閉じる(&C)", "&Close"};
    case Msg::CliOptNowPlaying:
      return {
          "字幕のない曲の始めに「番号. 曲名 — アーティスト」を数秒表示します（字幕を有効にします）",
          "show \"NN. Title — Artist\" for a few seconds at the start of each track "
          "without captions of its own (turns subtitles on)"};
    case Msg::CliSummaryTrackName:
      return {"    %s  %s", "    %s  %s"};
    // The values are the sheet, the line number, the text of that line and the reason. The final
    // stop belongs to this text, so the reasons below, from CueSyntax on, are written without one.
    // CueUnreadable is no reason but a message by itself and has its own stop.
    case Msg::CueRefused:
      return {"キューシート %s の %s 行目が使えません: \"%s\"\n%s.",
              "The cue sheet %s cannot be used at line %s: \"%s\"\n%s."};
    case Msg::CueUnreadable:
      return {"キューシート %s が読めません.", "The cue sheet %s cannot be read."};
    case Msg::CueSyntax:
      return {"この行は読めません", "this line cannot be read"};
    case Msg::CueBadTime:
      return {"時間 %s は mm:ss:ff（分:秒:フレーム）の形ではありません",
              "the time %s is not of the form mm:ss:ff (minutes, seconds, frames)"};
    // A second has 75 frames, numbered 0 to 74. In 03:12:40 the frames are 40/75 of a second, so
    // the time is 192.53 s; 03:12:75 is refused and has to be written 03:13:00.
    case Msg::CueFramesTooLarge:
      return {"時間 %s のフレームが75以上です（1秒は75フレーム）",
              "the time %s has 75 frames or more (a second has 75)"};
    case Msg::CueSecondsTooLarge:
      return {"時間 %s の秒が60以上です", "the time %s has 60 seconds or more"};
    case Msg::CueTrackBeforeFile:
      return {"FILE の前に TRACK があります", "a TRACK comes before any FILE"};
    case Msg::CueIndexOutsideTrack:
      return {"TRACK の前に INDEX があります", "an INDEX comes before any TRACK"};
    case Msg::CueTrackNumber:
      return {"トラック番号 %s は 1～99 で前のトラックより大きくなければなりません",
              "the track number %s must lie in 1-99 and follow the one before"};
    case Msg::CueIndexNumber:
      return {"インデックス番号 %s は 0～99 で前のインデックスより大きくなければなりません",
              "the index number %s must lie in 0-99 and follow the one before"};
    case Msg::CueNotAudio:
      return {"音声のトラックではありません（%s）", "the track is no audio track (%s)"};
    // In a cue sheet INDEX 01 is where the track proper begins, while INDEX 00 marks the gap
    // before it. Without INDEX 01 there is no place to start the track.
    case Msg::CueNoIndex01:
      return {"このトラックには INDEX 01 がありません", "this track has no INDEX 01"};
    case Msg::CueNoTracks:
      return {"トラックがひとつもありません", "there is no track"};
    case Msg::CueIndexNotIncreasing:
      return {"インデックスが前のインデックスより後にありません",
              "the index does not come after the one before it"};
    // An index exactly at the end is refused too, because a track that starts there would hold no
    // audio. The value is the length of the file, which shows the user how far the sheet is off.
    case Msg::CueIndexPastEnd:
      return {"インデックスがファイルの終わり（%s）以降にあります",
              "the index lies at or past the end of its file (%s)"};
    case Msg::CueFileMissing:
      return {"ファイル %s がありません", "the file %s does not exist"};
    case Msg::CueFileNotRegular:
      return {"ファイル %s は通常のファイルではありません", "the file %s is not a regular file"};
    case Msg::CueFileOutside:
      return {"ファイル %s はキューシートのフォルダの外にあります",
              "the file %s lies outside the cue sheet's folder"};
    // Passes a reason through unchanged. It lets a reason worded elsewhere, for instance one made
    // of Ref entries, take the place of a Cue entry in CueRefused.
    case Msg::CueFileUnusable:
      return {"%s", "%s"};
    case Msg::CueNoReader:
      return {"キューシートのトラックを読むための libsndfile を読み込めません",
              "libsndfile, which reads a cue sheet's tracks, cannot be loaded"};
    case Msg::PlayerPathTooLong:
      return {
          "指定した再生プログラムのパスは長すぎて設定ファイルに保存できません（259バイトまで）.",
          "The path of the player program is too long to be kept in the settings file "
          "(259 bytes at most)."};
    case Msg::HelpWindowTitle:
      return {"Brisalto Ver 2.00 ヘルプ", "Brisalto Ver 2.00 Help"};
    // Adds the recommendation to the label of a row. The label is a value, so one entry serves any
    // row, and the English is shortened.
    case Msg::RowRecommended:
      return {"%s 推奨", "%s (rec.)"};
    case Msg::RegionNoteWindow:
      return {
          "リージョン2のみ（日本、ヨーロッパ、中東、南アフリカ、エジプト）: 設定の「ﾘｰｼﾞｮﾝNo. "
          "ALL」でどの地域でも再生できます",
          "region 2 only (Japan, Europe, the Middle East, South Africa, Egypt): \"Region: ALL\" "
          "in the settings plays everywhere"};
    case Msg::RegionTooltip:
      return {
          "オフ: リージョン2のみ（日本、ヨーロッパ、中東、南アフリカ、エジプト）. "
          "オン: どの地域でも再生できます",
          "Off: region 2 only (Japan, Europe, the Middle East, South Africa, Egypt). "
          "On: plays everywhere"};
    case Msg::CliExtractAbout:
      return {
          "VOB と VRO ファイルの 16 ビット 48 kHz ステレオのリニアPCM音声を OUTDIR に\n"
          "Track001.wav, Track002.wav, ... として書き出します. SOURCE は指定の順に読みます.\n"
          "--split chapters では SOURCE は VTS_nn_0.IFO 1つで、その VOB ファイルを読みます.\n",
          "Writes the 16-bit 48 kHz stereo LPCM audio of VOB and VRO files into OUTDIR as\n"
          "Track001.wav, Track002.wav, ... SOURCEs are read in the order given; with\n"
          "--split chapters the one SOURCE is a VTS_nn_0.IFO and its VOB files are read.\n"};
  }
  // Reached only by a value that no case names. It gives empty texts, not the unknown-error pair
  // that Of falls back on, so a Msg without a case shows up as a blank message and not as a wrong
  // one.
  return {"", ""};
}

// The result is a view, and the pair it was taken from is gone when the function returns. That is
// sound as long as the view points at the literals themselves, which live for the whole run. An
// entry must therefore not be built from a temporary string. Placeholders are still in the text;
// Fill puts the values in.
std::string_view Text(Msg msg, Language lang) { return Renderings(msg).In(lang); }

// Goes to Of directly, so a Code without a text still yields a readable sentence. The view rests
// on the same literals as the one from Text.
std::string_view BuildResultMessage(Code code, Language lang) { return Of(code).In(lang); }

std::string_view BuildResultMessage(int code, Language lang) {
  // The cast picks the overload for Code. Without it the call would match this same function again
  // and never end. The number is not checked first; one that matches no case gets the
  // unknown-error text from Of.
  return BuildResultMessage(static_cast<Code>(code), lang);
}

// Translates the numbers of a template probe, which are a scale of their own and not Code values;
// passing one to BuildResultMessage would show an unrelated text. 0 and 4 have no case and share
// the default with unknown numbers, so a caller should ask only after a failure it knows.
std::string_view TemplateProbeMessage(int result, Language lang) {
  switch (result) {
    case 1:
      return BuildResultMessage(Code::TemplateCannotOpen, lang);
    case 2:
      return BuildResultMessage(Code::TemplateTooShort, lang);
    case 3:
      return BuildResultMessage(Code::TemplateBadFormat, lang);
    case 5:
      return Text(Msg::TemplateResolutionUnknown, lang);
    case 6:
      return BuildResultMessage(Code::TemplateNoLpcm, lang);
    default:
      // Uses -1 to get the unknown-error sentence by way of the fallback in Of. This holds as long
      // as no Code with a text of its own has the value -1.
      return BuildResultMessage(-1, lang);
  }
}

// Builds the message for a file that could not be added: the code selects an entry with one
// placeholder, and the path goes into it. Several codes share a text, because the user needs to
// know only whether the file was unreadable, of the wrong format or too long. An unexpected code,
// Ok included, ends in the unknown-error variant, and each branch sets m before it is used.
std::string WaveAddMessage(int code, int exe_data_enable, const std::string& path, Language lang) {
  Msg m;
  switch (code) {
    // A case label must be a constant expression, so ToInt has to remain usable at compile time.
    // Comparing as int lets a code that is no Code at all reach the default.
    case ToInt(Code::WaveCannotOpen):
    case ToInt(Code::WaveTooShort):
      m = Msg::WaveAddReadError;
      break;
    case ToInt(Code::WaveNotWave):
    case ToInt(Code::WaveBadFormat):
      m = Msg::WaveAddBadFormat;
      break;
    case ToInt(Code::WaveTooLarge):
      // Only the value 1 selects the 180-minute text. Anything else, be it 0, 2 or a negative
      // number, counts as the ordinary limit of 20 minutes.
      m = exe_data_enable == 1 ? Msg::WaveAddTooLong180 : Msg::WaveAddTooLong20;
      break;
    default:
      m = Msg::WaveAddUnknown;
      break;
  }
  // Fill reads placeholders in the text alone, so a path such as "100%s.wav" is inserted letter
  // for letter.
  return Fill(Text(m, lang), {path});
}

// Splits by division and remainder: 410 seconds give 6 and 50, so "6 min 50 s", and 10,830 give
// "180 min 30 s". Zero gives "0 min 0 s". The seconds are not padded to two digits.
std::string LengthText(uint64_t seconds, Language lang) {
  // The two temporary strings live until the end of this whole expression. Fill has copied their
  // text into its result by then, so the views to them do not outlast them.
  return Fill(Text(Msg::LengthMinSec, lang),
              {std::to_string(seconds / 60), std::to_string(seconds % 60)});
}

// Copies the text and replaces each %s or %d with the next value, in order and without regard to
// type; "%s: %s" with "a" and "b" gives "a: b". %% gives one percent sign. Values are inserted as
// they are and not searched again, so a filled text may be the value of another. It should not be
// used as the format of a second call, where a percent sign from a path could be taken for a
// placeholder.
std::string Fill(std::string_view fmt, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    // The length test keeps the look at the next character inside the text, so a percent sign at
    // the very end is copied as it is. Looking at single bytes works for Japanese in UTF-8 too,
    // since every byte of a multi-byte character is 0x80 or higher and cannot be mistaken for a
    // percent sign.
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      char f = fmt[i + 1];
      if (f == '%') {
        out += '%';
        // Steps over the second sign. Otherwise the next round would see it as the start of a new
        // placeholder, and "%%s" would swallow a value.
        ++i;
        continue;
      }
      if (f == 's' || f == 'd') {
        // With too few values the placeholder disappears and leaves nothing behind; values left
        // over are ignored. Neither case is reported, so a wrong count shows only in the finished
        // message.
        if (arg != args.end()) out += *arg++;
        ++i;
        continue;
      }
    }
    // Also takes a percent sign followed by something else. "%03d" comes out unchanged and uses up
    // no value, which would shift the values that follow to the wrong places.
    out += fmt[i];
  }
  return out;
}

}  // namespace brisalto::text
