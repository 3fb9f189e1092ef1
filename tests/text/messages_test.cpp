// The message table: the Japanese texts stay byte for byte what they were before the
// English ones joined them, and every message has an English rendering with the same
// fields.
#include "text/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/prompter.h"

namespace brisalto::text {
namespace {

// The Japanese texts of the messages the table held before it held English too.
struct MsgText {
  // The message is named by its enumerator, so a row keeps its meaning when the numbers behind the
  // enumerators move.
  Msg msg;
  const char* ja;
};

// These are literal copies, not values read from the table, so changing a Japanese text there
// fails until the same change is made here. A message without a row still goes through the loop
// over kMsgCount below, which checks its fields and its English but not its Japanese wording.
const MsgText kJapaneseBefore[] = {
    {Msg::TemplateNotFullPath,
     "雛形ファイルはフルパス（例：C:\\SAMPLE\\VTS_01_1.VOB）で指定してください."},
    {Msg::TemplateMissing, "雛形ファイルは存在しません."},
    {Msg::TooManyTitles, "タイトル数が９９個を超えています."},
    {Msg::TooManyTracks, "チャプタ数（曲数）が多過ぎます（１タイトル当たり最大127個）."},
    {Msg::NoWaveFiles, "WAVEファイルがありません."},
    {Msg::OutputNotFullPath, "出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください."},
    {Msg::OutputCannotCreate, "出力先フォルダが作成できません."},
    {Msg::TemplateFolderIsOutput, "雛形ファイルが存在するフォルダーと出力先フォルダが同じです."},
    {Msg::TrackUnusable, "%s は見つからないか、使用できない形式のファイルです."},
    {Msg::TitleOver9Gb, "１タイトルで9GBを超えています.\n複数タイトルに分割してください."},
    {Msg::OutputTooLarge, "出力データサイズが大き過ぎます."},
    {Msg::SingleLayerQuestion,
     "片面１層のサイズ（4.3GB）を超えています.\nこのデータは、DVD-R/"
     "RWに書き込めません.\n実行を継続しますか？"},
    {Msg::VobCannotCreate, "ファイル（VTS_##_#.VOB）が作成できません."},
    {Msg::VtsInfoCannotCreate, "ファイル（VTS_##_0.*）が作成できません."},
    {Msg::VobuPointerFailed, "VOBファイルの作成に失敗しました（VOBUポインタ設定時）."},
    {Msg::VideoTsCannotCreate, "ファイル（VIDEO_TS.*）が作成できません."},
    {Msg::Finished, "正常終了しました."},
    {Msg::ProgressBuilding, "DVD-Video Volume作成中"},
    {Msg::ProgressVobuPointers, "VOBUﾎﾟｲﾝﾀ更新中"},
    {Msg::ExitQuestion, "終了しますか？"},
    {Msg::DeleteOldOutputQuestion,
     "出力先フォルダに『*.VOB,*.IFO,*.BUP』が既に存在します.\nこれらをすべて削除してよいですか？"},
    {Msg::EntryIsFolder, "%s はフォルダです. 削除できません."},
    {Msg::CannotDeleteFile, "%s を削除できません."},
    {Msg::OutputFolderBusy, "出力先フォルダは他の処理が使用中です."},
    {Msg::PlayerMissing, "指定した再生プログラムは存在しません."},
    {Msg::WaveAddReadError,
     "\"%s\" の読み込みでエラーが発生しました.\nファイルの読み込みを中止します."},
    {Msg::WaveAddBadFormat,
     "\"%s\" は使用できないファイル形式です.\nファイルの読み込みを中止します."},
    {Msg::WaveAddTooLong180,
     "\"%s\" は使用できないファイル形式です（180分以上のWAVE）.\nファイルの読み込みを中止します."},
    {Msg::WaveAddTooLong20,
     "\"%s\" は使用できないファイル形式です（20分以上のWAVE）.\nファイルの読み込みを中止します."},
    {Msg::WaveAddUnknown,
     "\"%s\" の読み込みでエラーが発生しました（不明のエラー）.\nファイルの読み込みを中止します."},
    {Msg::ConvNot48kStereo, "PCM, 48KHz, ステレオではありません（サンプリング変換時）."},
    {Msg::ExtractionCancelled, "音声抽出を中止しました."},
    {Msg::CapNoStart, "『@START』文がありません."},
    {Msg::CapTooManyPages, "字幕データが多すぎます（１曲500ページ以内）."},
    {Msg::CapNoTime, "時間情報が定義されていません."},
    {Msg::CapBadTime, "時間情報が正しくありません."},
    {Msg::CapTimeNotAscending, "時間情報が昇順になっていません."},
    {Msg::CapTimeTooClose, "時間情報は0.25秒以上の間隔を空けてください."},
    {Msg::CapTimeFirst, "『@TIME』文を先に定義してください."},
    {Msg::CapNoFontName, "フォント名が定義されていません."},
    {Msg::CapFontNameNotQuoted, "フォント名が\" \"で囲まれていません."},
    {Msg::CapNoFontSize, "フォントサイズが定義されていません."},
    {Msg::CapBadFontSize, "フォントサイズが正しくありません（有効値＝10～72）."},
    {Msg::CapBadLineSpacing, "行間の値が正しくありません（有効値＝0～72）."},
    {Msg::CapBadBold, "水平方向太字指定が正しくありません（有効値＝0, 1）."},
    {Msg::CapNoPosX, "位置情報（Ｘ）が定義されていません."},
    {Msg::CapBadPosX, "位置情報（Ｘ）が正しくありません（有効値＝0～719）."},
    {Msg::CapNoPosY, "位置情報（Ｙ）が定義されていません."},
    {Msg::CapBadPosY, "位置情報（Ｙ）が正しくありません（有効値＝0～479）."},
    {Msg::CapNoColor, "色情報が定義されていません."},
    {Msg::CapBadColor, "色情報が正しくありません（有効値＝1～3）."},
    {Msg::CapDiffOnFirstPage, "最初のページには『@DIFF』文は使えません."},
    {Msg::CapDiffTwice, "１ページに『@DIFF』文を２度使用することはできません."},
    {Msg::CapDiffAfterText, "字幕文字列を定義したページには『@DIFF』文は書けません."},
    {Msg::CapTooManyLines, "字幕データが多すぎます（１曲5000行以内）."},
    {Msg::CapBadDiffColor, "色情報が正しくありません（有効値＝各要素1～3）."},
    {Msg::CapNoAdjust, "時間補正情報が定義されていません."},
    {Msg::CapBadAdjust, "時間補正情報が正しくありません（有効値＝-100.0～100.0）."},
    {Msg::CapNotReserved, "『@....』は予約語ではありません."},
    {Msg::CapTextOnDiffPage, "『@DIFF』文を定義したページには字幕文字列は書けません."},
    {Msg::CapNoTimeForText, "『@TIME』文がありません."},
    {Msg::CapLineTooLong, "１行の文字数が多すぎます（全角72文字以内）."},
    {Msg::DeleteOldTracksQuestion,
     "出力先フォルダに『Track???.wav』が既に存在します.\nこれらをすべて削除してよいですか？"},
    {Msg::ProgressExtracting, "音声抽出中（VOB/VRO→WAVE）"},
    {Msg::InputFileMissing, "入力ファイルが見つかりません."},
    {Msg::InputReadError, "ファイルの読み込みでエラーが発生しました."},
    {Msg::TrackCannotCreate, "出力ファイルが作成できません."},
    {Msg::TrackWriteError, "書き込みエラーが発生しました."},
    {Msg::NoExtractableAudio, "抽出可能な音声はありません."},
    {Msg::UnextractableQuestion, "抽出不可能な音声を検出しました.\n処理を継続しますか？"},
    {Msg::NoFileSelected, "ファイルが選択されていません."},
    {Msg::VtsiCannotOpen, "VTSIファイルが開けません."},
    {Msg::VtsiBadFormat, "VTSIファイルの形式が異常です."},
    {Msg::VtsiNoVob, "VTSIファイルに対応するVOBファイルが見つかりません."},
    {Msg::FolderListCaptionActive, "◆ﾌｫﾙﾀﾞ："},
    {Msg::FolderListCaption, "◇ﾌｫﾙﾀﾞ："},
    {Msg::FileListCaptionActive, "◆ﾌｧｲﾙ："},
    {Msg::FileListCaption, "◇ﾌｧｲﾙ："},
    {Msg::PasteOtherFolder, "異なるﾌｫﾙﾀﾞ間でﾌｧｲﾙの移動はできません."},
    {Msg::PasteOverLimit, "データ数が上限値に達しました. これ以上挿入できません."},
    {Msg::BrowseTemplateCaption, "雛形ファイル選択"},
    {Msg::BrowseOutputCaption, "出力先フォルダ選択"},
    {Msg::BrowseInputCaption, "入力ﾌｧｲﾙ選択"},
    {Msg::BrowsePlayerCaption, "再生プログラム選択"},
    {Msg::BrowseExtractCaption, "音声抽出（VOB/VRO→WAVE）"},
    {Msg::ExtDetailCaption, "詳細設定（入力ｿｰｽ…VOB／VRO）"},
    {Msg::BrowseConfirmSelect, "選択(&S)"},
    {Msg::BrowseConfirmRead, "読み込み(&R)"},
    {Msg::BrowseConfirmExtract, "抽出実行(&G)"},
};

// One row shape serves two numberings, the build results and the template probe results. The
// number alone does not say which one is meant; the function the test passes it to does.
struct CodeText {
  int code;
  const char* ja;
};

// The numbers have gaps, such as 8, 9, 19 and 21. 0 and -1 both carry the text for an unknown
// error. Texts with %s or %d stand here unfilled, because BuildResultMessage returns the format
// and Fill() puts in the arguments later.
const CodeText kBuildResultsBefore[] = {
    {0, "不明のエラーが発生しました."},
    {1, "入力ファイルが見つかりません（サンプリング変換時）."},
    {2, "ファイルの読み込みでエラーが発生しました（サンプリング変換時）."},
    {3, "WAVEファイルではありません（サンプリング変換時）."},
    {4, "PCM, 44.1KHz, ステレオではありません（サンプリング変換時）."},
    {5, "WAVEファイルのサイズが大きすぎます（サンプリング変換時）."},
    {6, "出力ファイルが作成できません（サンプリング変換時）."},
    {7, "出力ファイルの書き込みでエラーが発生しました（サンプリング変換時）."},
    {10, "入力ファイルが見つかりません."},
    {11, "ファイルの読み込みでエラーが発生しました."},
    {12, "WAVEファイルではありません."},
    {13, "PCM, 48KHz, ステレオではありません."},
    {14, "WAVEファイルのサイズが大きすぎます."},
    {15, "出力ファイルが作成できません."},
    {16, "書き込みエラーが発生しました."},
    {17, "出力データが大きすぎます（1VTSで9GBを超えました）."},
    {18, "セル数が２５５を超えました.\n複数のタイトルに分割してください."},
    {20, "雛形ファイルが開けません."},
    {22, "雛形ファイルにリニアPCM音声がありません."},
    {23, "雛形ファイルの形式が異常です."},
    {24, "WAVEファイルに対して、雛形ファイルの長さが足りません."},
    {30,
     "字幕ファイルの記述が正しくありません.\n\nファイル名：\n\"%s\"\n\n行番号＝%d：\n\"%s\"\n%s"},
    {40,
     "字幕データ量が規格容量をオーバーしました.\n各ページの表示文字数を減らしてください."
     "\n\nファイル名：\n\"%s\"\n"},
    {100, "DVD-Video Volumeの作成を中止しました."},
    {-1, "不明のエラーが発生しました."},
};

// The probe counts on its own: its 2 has the text of build result 24, its 3 that of 23 and its 6
// that of 22. 0, 4 and 7 share the text for an unknown error.
const CodeText kTemplateProbeBefore[] = {
    {0, "不明のエラーが発生しました."},
    {1, "雛形ファイルが開けません."},
    {2, "WAVEファイルに対して、雛形ファイルの長さが足りません."},
    {3, "雛形ファイルの形式が異常です."},
    {4, "不明のエラーが発生しました."},
    {5, "雛形ファイルの映像解像度が判定できません."},
    {6, "雛形ファイルにリニアPCM音声がありません."},
    {7, "不明のエラーが発生しました."},
};

// The expectations do not stop at the first difference, so one run lists every changed text. The
// number added to each failure tells which row it was.
TEST(Messages, JapaneseTextsAreUnchanged) {
  for (const MsgText& m : kJapaneseBefore)
    EXPECT_EQ(Text(m.msg, text::Language::Japanese), m.ja) << "message " << static_cast<int>(m.msg);
  for (const CodeText& c : kBuildResultsBefore)
    EXPECT_EQ(BuildResultMessage(c.code, text::Language::Japanese), c.ja) << "code " << c.code;
  for (const CodeText& c : kTemplateProbeBefore)
    EXPECT_EQ(TemplateProbeMessage(c.code, text::Language::Japanese), c.ja)
        << "probe result " << c.code;
  // The captions are compared with EXPECT_STREQ because both sides are C strings; EXPECT_EQ would
  // compare their addresses.
  EXPECT_STREQ(platform::CaptionText(platform::Caption::Error, text::Language::Japanese), "エラー");
  EXPECT_STREQ(platform::CaptionText(platform::Caption::Confirm, text::Language::Japanese), "確認");
  EXPECT_STREQ(platform::CaptionText(platform::Caption::Info, text::Language::Japanese), "情報");
  EXPECT_STREQ(platform::CaptionText(platform::Caption::Error, Language::English), "Error");
}

// The %s and %d fields of a format, in order: Fill() gives the same arguments to both
// renderings, so they must ask for the same ones.
std::string Fields(std::string_view fmt) {
  // Collects one letter for each field, so build result 30, with its file name, line number, line
  // text and reason, gives "sdss".
  std::string out;
  // Stopping one short keeps fmt[i + 1] in range. An empty format runs no step, as 0 + 1 < 0 is
  // false, and a lone % at the very end is ignored.
  for (size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    if (fmt[i + 1] == 's' || fmt[i + 1] == 'd') out += fmt[i + 1];
    // Steps over the character after the %, so "%%" is used up as a pair. In "%%s" the second %
    // would otherwise be taken for the start of a %s field.
    ++i;
  }
  return out;
}

// Kana, kanji, full-width and half-width forms (UTF-8 lead bytes E3–E9, EF BC–BE) have
// no place in an English text.
bool HasJapanese(std::string_view s) {
  // The last byte is not looked at as a lead byte. Nothing is lost in valid UTF-8, where the
  // characters sought take three bytes each.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    // Plain char may be signed, and 0xE3 would then be negative and fall outside both ranges
    // below.
    const auto c = static_cast<unsigned char>(s[i]);
    const auto d = static_cast<unsigned char>(s[i + 1]);
    // E3 to E9 lead U+3000 to U+9FFF, so 表 (E8 A1 A8) is found. EF alone is not enough, since it
    // also leads other characters; the second byte narrows it to U+FF00 to U+FFBF. Signs such as ◆
    // (E2 97 86) pass, and English captions may keep them.
    if ((c >= 0xE3 && c <= 0xE9) || (c == 0xEF && d >= 0xBC && d <= 0xBE)) return true;
  }
  return false;
}

// Emptiness is checked on its own because two empty texts would pass the other two checks: they
// hold no Japanese and their fields agree. The fields must match in order as well as in number,
// since arguments are filled in by position.
void ExpectBothRenderings(std::string_view ja, std::string_view en, const std::string& what) {
  EXPECT_FALSE(ja.empty()) << what;
  EXPECT_FALSE(en.empty()) << what;
  EXPECT_FALSE(HasJapanese(en)) << what << ": " << en;
  EXPECT_EQ(Fields(ja), Fields(en)) << what << ": " << ja << " / " << en;
}

TEST(Messages, EveryMessageHasBothRenderingsWithTheSameFields) {
  // Walking the numbers takes in a newly added message without a change here, as long as the
  // enumerators run from 0 to kMsgCount - 1 without a gap.
  for (int i = 0; i < kMsgCount; ++i) {
    const Rendering r = Renderings(static_cast<Msg>(i));
    ExpectBothRenderings(r.ja, r.en, "message " + std::to_string(i));
    // Text() and Renderings() are two ways to the same message and must agree in both languages.
    EXPECT_EQ(Text(static_cast<Msg>(i), Language::Japanese), r.ja);
    EXPECT_EQ(Text(static_cast<Msg>(i), Language::English), r.en);
  }
  // The range runs through the unassigned numbers and one past 100, so a code without a text of
  // its own must still give a usable message in both languages.
  for (int code = 0; code <= 101; ++code) {
    ExpectBothRenderings(BuildResultMessage(code, text::Language::Japanese),
                         BuildResultMessage(code, Language::English),
                         "code " + std::to_string(code));
  }
}

// A message composed of parts comes out whole in either language.
TEST(Messages, ComposedMessagesFollowTheLanguage) {
  // The second argument picks the limit that is named for code 14: 0 gives 20 minutes, 1 gives
  // 180. The path is already filled in, so the result needs no Fill().
  EXPECT_EQ(WaveAddMessage(14, 0, "/a.wav", Language::English),
            "\"/a.wav\" is of a file format that cannot be used (a WAVE of 20 minutes or "
            "more).\nReading the files stops.");
  EXPECT_EQ(
      WaveAddMessage(14, 1, "/a.wav", text::Language::Japanese),
      "\"/a.wav\" は使用できないファイル形式です（180分以上のWAVE）.\nファイルの読み込みを中止"
      "します.");
  EXPECT_EQ(TemplateProbeMessage(5, Language::English),
            "The video resolution of the template file cannot be determined.");
  EXPECT_EQ(Text(Msg::InputFileMissing, Language::English), "The input file is not found.");
}

}  // namespace
}  // namespace brisalto::text
