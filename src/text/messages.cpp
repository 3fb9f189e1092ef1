#include "text/messages.h"

#include <vector>

namespace brisalto::text {

std::string_view Text(Msg msg) {
  switch (msg) {
    case Msg::TemplateNotFullPath:
      return "雛形ファイルはフルパス（例：C:\\SAMPLE\\VTS_01_1.VOB）で指定してください.";
    case Msg::TemplateMissing:
      return "雛形ファイルは存在しません.";
    case Msg::TooManyTitles:
      return "タイトル数が９９個を超えています.";
    case Msg::TooManyTracks:
      return "チャプタ数（曲数）が多過ぎます（１タイトル当たり最大127個）.";
    case Msg::NoWaveFiles:
      return "WAVEファイルがありません.";
    case Msg::OutputNotFullPath:
      return "出力先フォルダはフルパス（例：C:\\VIDEO_TS）で指定してください.";
    case Msg::OutputCannotCreate:
      return "出力先フォルダが作成できません.";
    case Msg::TemplateFolderIsOutput:
      return "雛形ファイルが存在するフォルダーと出力先フォルダが同じです.";
    case Msg::TrackUnusable:
      return "%s は見つからないか、使用できない形式のファイルです.";
    case Msg::TitleOver9Gb:
      return "１タイトルで9GBを超えています.\n複数タイトルに分割してください.";
    case Msg::OutputTooLarge:
      return "出力データサイズが大き過ぎます.";
    case Msg::GaplessTitleTooLong20:
      return "ギャップレスのタイトルが長過ぎます（１タイトルの曲の合計で20分30秒まで）.\n"
             "複数タイトルに分割してください.";
    case Msg::GaplessTitleTooLong180:
      return "ギャップレスのタイトルが長過ぎます（１タイトルの曲の合計で180分30秒まで）.\n"
             "複数タイトルに分割してください.";
    case Msg::SingleLayerQuestion:
      return "片面１層のサイズ（4.3GB）を超えています.\nこのデータは、DVD-R/RWに書き込めません.\n"
             "実行を継続しますか？";
    case Msg::VobCannotCreate:
      return "ファイル（VTS_##_#.VOB）が作成できません.";
    case Msg::VtsInfoCannotCreate:
      return "ファイル（VTS_##_0.*）が作成できません.";
    case Msg::VobuPointerFailed:
      return "VOBファイルの作成に失敗しました（VOBUポインタ設定時）.";
    case Msg::VideoTsCannotCreate:
      return "ファイル（VIDEO_TS.*）が作成できません.";
    case Msg::Finished:
      return "正常終了しました.";
    case Msg::ProgressBuilding:
      return "DVD-Video Volume作成中";
    case Msg::ProgressVobuPointers:
      return "VOBUﾎﾟｲﾝﾀ更新中";
    case Msg::ExitQuestion:
      return "終了しますか？";
    case Msg::DeleteOldOutputQuestion:
      return "出力先フォルダに『*.VOB,*.IFO,*.BUP』が既に存在します."
             "\nこれらをすべて削除してよいですか？";
    case Msg::EntryIsFolder:
      return "%s はフォルダです. 削除できません.";
    case Msg::CannotDeleteFile:
      return "%s を削除できません.";
    case Msg::OutputFolderBusy:
      return "出力先フォルダは他の処理が使用中です.";
    case Msg::PlayerMissing:
      return "指定した再生プログラムは存在しません.";
    case Msg::WaveAddReadError:
      return "\"%s\" の読み込みでエラーが発生しました.\nファイルの読み込みを中止します.";
    case Msg::WaveAddBadFormat:
      return "\"%s\" は使用できないファイル形式です.\nファイルの読み込みを中止します.";
    case Msg::WaveAddTooLong180:
      return "\"%s\" "
             "は使用できないファイル形式です（180分以上のWAVE）.\nファイルの読み込みを中止します.";
    case Msg::WaveAddTooLong20:
      return "\"%s\" "
             "は使用できないファイル形式です（20分以上のWAVE）.\nファイルの読み込みを中止します.";
    case Msg::WaveAddUnknown:
      return "\"%s\" "
             "の読み込みでエラーが発生しました（不明のエラー）.\nファイルの読み込みを中止します.";
    case Msg::ConvNot48kStereo:
      return "PCM, 48KHz, ステレオではありません（サンプリング変換時）.";
    case Msg::ExtractionCancelled:
      return "音声抽出を中止しました.";
    case Msg::CapNoStart:
      return "『@START』文がありません.";
    case Msg::CapTooManyPages:
      return "字幕データが多すぎます（１曲500ページ以内）.";
    case Msg::CapNoTime:
      return "時間情報が定義されていません.";
    case Msg::CapBadTime:
      return "時間情報が正しくありません.";
    case Msg::CapTimeNotAscending:
      return "時間情報が昇順になっていません.";
    case Msg::CapTimeTooClose:
      return "時間情報は0.25秒以上の間隔を空けてください.";
    case Msg::CapTimeFirst:
      return "『@TIME』文を先に定義してください.";
    case Msg::CapNoFontName:
      return "フォント名が定義されていません.";
    case Msg::CapFontNameNotQuoted:
      return "フォント名が\" \"で囲まれていません.";
    case Msg::CapNoFontSize:
      return "フォントサイズが定義されていません.";
    case Msg::CapBadFontSize:
      return "フォントサイズが正しくありません（有効値＝10～72）.";
    case Msg::CapBadLineSpacing:
      return "行間の値が正しくありません（有効値＝0～72）.";
    case Msg::CapBadBold:
      return "水平方向太字指定が正しくありません（有効値＝0, 1）.";
    case Msg::CapNoPosX:
      return "位置情報（Ｘ）が定義されていません.";
    case Msg::CapBadPosX:
      return "位置情報（Ｘ）が正しくありません（有効値＝0～719）.";
    case Msg::CapNoPosY:
      return "位置情報（Ｙ）が定義されていません.";
    case Msg::CapBadPosY:
      return "位置情報（Ｙ）が正しくありません（有効値＝0～479）.";
    case Msg::CapNoColor:
      return "色情報が定義されていません.";
    case Msg::CapBadColor:
      return "色情報が正しくありません（有効値＝1～3）.";
    case Msg::CapDiffOnFirstPage:
      return "最初のページには『@DIFF』文は使えません.";
    case Msg::CapDiffTwice:
      return "１ページに『@DIFF』文を２度使用することはできません.";
    case Msg::CapDiffAfterText:
      return "字幕文字列を定義したページには『@DIFF』文は書けません.";
    case Msg::CapTooManyLines:
      return "字幕データが多すぎます（１曲5000行以内）.";
    case Msg::CapBadDiffColor:
      return "色情報が正しくありません（有効値＝各要素1～3）.";
    case Msg::CapNoAdjust:
      return "時間補正情報が定義されていません.";
    case Msg::CapBadAdjust:
      return "時間補正情報が正しくありません（有効値＝-100.0～100.0）.";
    case Msg::CapNotReserved:
      return "『@....』は予約語ではありません.";
    case Msg::CapTextOnDiffPage:
      return "『@DIFF』文を定義したページには字幕文字列は書けません.";
    case Msg::CapNoTimeForText:
      return "『@TIME』文がありません.";
    case Msg::CapLineTooLong:
      return "１行の文字数が多すぎます（全角72文字以内）.";
    case Msg::CapNotShiftJis:
      return "『%s』（U+%s）はShift-JISで表せない文字です.";
    case Msg::DeleteOldTracksQuestion:
      return "出力先フォルダに『Track???.wav』が既に存在します."
             "\nこれらをすべて削除してよいですか？";
    case Msg::ProgressExtracting:
      return "音声抽出中（VOB/VRO→WAVE）";
    case Msg::InputFileMissing:
      return BuildResultMessage(Code::WaveCannotOpen);
    case Msg::InputReadError:
      return BuildResultMessage(Code::WaveTooShort);
    case Msg::TrackCannotCreate:
      return BuildResultMessage(Code::CannotCreate);
    case Msg::TrackWriteError:
      return BuildResultMessage(Code::WriteError);
    case Msg::NoExtractableAudio:
      return "抽出可能な音声はありません.";
    case Msg::UnextractableQuestion:
      return "抽出不可能な音声を検出しました.\n処理を継続しますか？";
    case Msg::NoFileSelected:
      return "ファイルが選択されていません.";
    case Msg::VtsiCannotOpen:
      return "VTSIファイルが開けません.";
    case Msg::VtsiBadFormat:
      return "VTSIファイルの形式が異常です.";
    case Msg::VtsiNoVob:
      return "VTSIファイルに対応するVOBファイルが見つかりません.";
    case Msg::FolderListCaptionActive:
      return "◆ﾌｫﾙﾀﾞ：";
    case Msg::FolderListCaption:
      return "◇ﾌｫﾙﾀﾞ：";
    case Msg::FileListCaptionActive:
      return "◆ﾌｧｲﾙ：";
    case Msg::FileListCaption:
      return "◇ﾌｧｲﾙ：";
    case Msg::PasteOtherFolder:
      return "異なるﾌｫﾙﾀﾞ間でﾌｧｲﾙの移動はできません.";
    case Msg::PasteOverLimit:
      return "データ数が上限値に達しました. これ以上挿入できません.";
    case Msg::BrowseTemplateCaption:
      return "雛形ファイル選択";
    case Msg::BrowseOutputCaption:
      return "出力先フォルダ選択";
    case Msg::BrowseInputCaption:
      return "入力ﾌｧｲﾙ選択";
    case Msg::BrowsePlayerCaption:
      return "再生プログラム選択";
    case Msg::BrowseExtractCaption:
      return "音声抽出（VOB/VRO→WAVE）";
    case Msg::ExtDetailCaption:
      return "詳細設定（入力ｿｰｽ…VOB／VRO）";
    case Msg::BrowseConfirmSelect:
      return "選択(&S)";
    case Msg::BrowseConfirmRead:
      return "読み込み(&R)";
    case Msg::BrowseConfirmExtract:
      return "抽出実行(&G)";
  }
  return "";
}

std::string_view BuildResultMessage(Code code) {
  switch (code) {
    case Code::ConvInputMissing:
      return "入力ファイルが見つかりません（サンプリング変換時）.";
    case Code::ConvReadError:
      return "ファイルの読み込みでエラーが発生しました（サンプリング変換時）.";
    case Code::ConvNotWave:
      return "WAVEファイルではありません（サンプリング変換時）.";
    case Code::ConvNotPcm:
      return "PCM, 44.1KHz, ステレオではありません（サンプリング変換時）.";
    case Code::ConvTooLarge:
      return "WAVEファイルのサイズが大きすぎます（サンプリング変換時）.";
    case Code::ConvCannotCreate:
      return "出力ファイルが作成できません（サンプリング変換時）.";
    case Code::ConvWriteError:
      return "出力ファイルの書き込みでエラーが発生しました（サンプリング変換時）.";
    case Code::WaveCannotOpen:
      return "入力ファイルが見つかりません.";
    case Code::WaveTooShort:
      return "ファイルの読み込みでエラーが発生しました.";
    case Code::WaveNotWave:
      return "WAVEファイルではありません.";
    case Code::WaveBadFormat:
      return "PCM, 48KHz, ステレオではありません.";
    case Code::WaveTooLarge:
      return "WAVEファイルのサイズが大きすぎます.";
    case Code::CannotCreate:
      return "出力ファイルが作成できません.";
    case Code::WriteError:
      return "書き込みエラーが発生しました.";
    case Code::TooLarge:
      return "出力データが大きすぎます（1VTSで9GBを超えました）.";
    case Code::TooManyCells:
      return "セル数が２５５を超えました.\n複数のタイトルに分割してください.";
    case Code::TemplateCannotOpen:
      return "雛形ファイルが開けません.";
    case Code::TemplateNoLpcm:
      return "雛形ファイルにリニアPCM音声がありません.";
    case Code::TemplateBadFormat:
      return "雛形ファイルの形式が異常です.";
    case Code::TemplateTooShort:
      return "WAVEファイルに対して、雛形ファイルの長さが足りません.";
    case Code::CaptionInvalid:
      return "字幕ファイルの記述が正しくありません.\n\nファイル名：\n\"%s\"\n\n行番号＝%d：\n\"%"
             "s\"\n%s";
    case Code::CaptionTooLarge:
      return "字幕データ量が規格容量をオーバーしました.\n各ページの表示文字数を減らしてください."
             "\n\n"
             "ファイル名：\n\"%s\"\n";
    case Code::Cancelled:
      return "DVD-Video Volumeの作成を中止しました.";
    case Code::Ok:
      break;
  }
  return "不明のエラーが発生しました.";
}

std::string_view BuildResultMessage(int code) {
  return BuildResultMessage(static_cast<Code>(code));
}

std::string_view TemplateProbeMessage(int result) {
  switch (result) {
    case 1:
      return BuildResultMessage(Code::TemplateCannotOpen);
    case 2:
      return BuildResultMessage(Code::TemplateTooShort);
    case 3:
      return BuildResultMessage(Code::TemplateBadFormat);
    case 5:
      return "雛形ファイルの映像解像度が判定できません.";
    case 6:
      return BuildResultMessage(Code::TemplateNoLpcm);
    default:
      return BuildResultMessage(-1);
  }
}

std::string WaveAddMessage(int code, int exe_data_enable, const std::string& path) {
  Msg m;
  switch (code) {
    case ToInt(Code::WaveCannotOpen):
    case ToInt(Code::WaveTooShort):
      m = Msg::WaveAddReadError;
      break;
    case ToInt(Code::WaveNotWave):
    case ToInt(Code::WaveBadFormat):
      m = Msg::WaveAddBadFormat;
      break;
    case ToInt(Code::WaveTooLarge):
      m = exe_data_enable == 1 ? Msg::WaveAddTooLong180 : Msg::WaveAddTooLong20;
      break;
    default:
      m = Msg::WaveAddUnknown;
      break;
  }
  return Fill(Text(m), {path});
}

std::string Fill(std::string_view fmt, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      char f = fmt[i + 1];
      if (f == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (f == 's' || f == 'd') {
        if (arg != args.end()) out += *arg++;
        ++i;
        continue;
      }
    }
    out += fmt[i];
  }
  return out;
}

}  // namespace brisalto::text
