// The extraction dialogs driven by control id: the split modes with their file lists,
// the detail dialog and its enabling, the settings changed at once and kept after a
// cancel, the confirm in list order and its failures; and the source choice of the main
// dialog's extraction on a volume the command line authored, then the extraction from
// it, every track bit for bit.
#include "ui/extraction_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "extract/vtsi_reader.h"
#include "ui/gui_fixture.h"
#include "ui/list_widgets.h"

namespace brisalto::ui::testing {
namespace {

using platform::Caption;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The lookups are used without a null check, so the id must exist in `d` with that class. Ids
// belong to one dialog: 104 is the file list here but a combo box in the detail dialog.
bool Checked(QWidget* d, int id) { return FindControl<QAbstractButton>(d, id)->isChecked(); }
bool Enabled(QWidget* d, int id) { return FindControl<QWidget>(d, id)->isEnabled(); }
QListWidget* Files(QWidget* d) { return FindControl<QListWidget>(d, 104); }

// Runs ExtPathSelectDialog on its own, without a session, in a folder of empty files. Dialogs
// opened by one test share settings_, which they write while they are open, so a second Open()
// shows what the first one left there. Messages are collected in prompter_.shown, which grows
// through the whole test.
class ExtractionDialogs : public ::testing::Test {
 protected:
  // The names go in unsorted and in mixed letter case, so the order in the lists has to come from
  // the dialog. VIDEO_TS.IFO and notes.txt belong to no mode and must appear in none of the lists.
  void SetUp() override {
    folder_ = temp_.path() + "VIDEO_TS/";
    std::filesystem::create_directories(folder_ + "sub");
    for (const char* name : {"VTS_02_1.VOB", "vts_01_2.vob", "VTS_01_1.VOB", "b.vro", "A.VRO",
                             "VTS_02_0.IFO", "VTS_01_0.IFO", "VIDEO_TS.IFO", "notes.txt"})
      brisalto::testing::WriteText(folder_ + name, "");
    settings_.SourceFolder = folder_;
  }
  // The dialog works on the fixture's own settings and prompter, so it must be gone before the
  // fixture is; the tests hold it in a local. Its queued work has run before the caller looks at
  // the lists.
  std::unique_ptr<ExtPathSelectDialog> Open() {
    auto d = std::make_unique<ExtPathSelectDialog>(settings_, io_, temp_.path(), prompter_);
    d->show();
    Settle();
    return d;
  }

  TempDir temp_;
  std::string folder_;
  ExtractionSettings settings_;
  platform::Io io_;
  platform::ScriptedPrompter prompter_;
};

TEST_F(ExtractionDialogs, SplitModesListTheirFilesAndChangeTheSettingsAtOnce) {
  auto d = Open();
  EXPECT_EQ(d->windowTitle(), "音声抽出（VOB/VRO→WAVE）");
  const std::vector<std::pair<int, const char*>> texts = {{106, "ﾁｬﾌﾟﾀｰで分割(&A)"},
                                                          {107, "ｾﾙで分割(&B)"},
                                                          {109, "無音で分割(&M)"},
                                                          {110, "設定(&T)..."},
                                                          {108, "fs=44.1kHzにﾀﾞｳﾝｻﾝﾌﾟﾘﾝｸﾞ(&Q)"}};
  for (const auto& [id, text] : texts)
    EXPECT_EQ(FindControl<QAbstractButton>(d.get(), id)->text(), QString::fromUtf8(text)) << id;
  EXPECT_EQ(FindControl<QLabel>(d.get(), 101)->text(), Q(folder_));

  // One row of the walk: the control to click, with 0 for none, then the SplitMode and the exact
  // file list that must follow. The numbers are those stored in the settings: 0 for cells, 1 for
  // chapters, 2 for silence.
  struct Step {
    int radio;
    int mode;
    QStringList files;
  };
  // The rows build on each other, and the last one returns to cells so that leaving silence mode
  // is covered too. Plain byte order would put VTS_02_1.VOB before vts_01_2.vob, as capitals sort
  // below small letters; the expected order has them the other way round.
  const std::vector<Step> steps = {
      // The stored cell mode, as it opens.
      {0, 0, {"VTS_01_1.VOB", "vts_01_2.vob", "VTS_02_1.VOB"}},
      {106, 1, {"VTS_01_0.IFO", "VTS_02_0.IFO"}},
      // VOB and VRO files mixed in name order, letter case ignored.
      {109, 2, {"A.VRO", "b.vro", "VTS_01_1.VOB", "vts_01_2.vob", "VTS_02_1.VOB"}},
      {107, 0, {"VTS_01_1.VOB", "vts_01_2.vob", "VTS_02_1.VOB"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.mode);
    if (step.radio) {
      // A file other than the first selected: the refill selects the first one only.
      Files(d.get())->selectAll();
      ClickControl(d.get(), step.radio);
    }
    EXPECT_EQ(settings_.SplitMode, step.mode);
    EXPECT_EQ(Lines(Files(d.get())), step.files);
    EXPECT_EQ(SelectedRows(Files(d.get())), std::vector<int>{0});
    EXPECT_EQ(Checked(d.get(), 106), step.mode == 1);
    EXPECT_EQ(Checked(d.get(), 107), step.mode == 0);
    EXPECT_EQ(Checked(d.get(), 109), step.mode == 2);
    EXPECT_EQ(Enabled(d.get(), 110), step.mode == 2);
  }

  // The masks hold in a folder moved to, too.
  ClickControl(d.get(), 106);
  ClickControl(d.get(), 108);
  EXPECT_EQ(settings_.Downsample441, 1);
  // A single click on a folder line moves into it, but the move runs from the event queue; without
  // Settle() the label and list checked next could still be those of the old folder.
  ClickRow(FindControl<QListWidget>(d.get(), 102),
           RowOf(FindControl<QListWidget>(d.get(), 102), "sub"));
  Settle();
  EXPECT_EQ(FindControl<QLabel>(d.get(), 101)->text(), Q(folder_ + "sub/"));
  EXPECT_TRUE(Lines(Files(d.get())).isEmpty());

  // Cancel keeps the mode and the box; the folder is kept only by a confirm.
  ClickControl(d.get(), 2);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(settings_.SplitMode, 1);
  EXPECT_EQ(settings_.Downsample441, 1);
  EXPECT_EQ(settings_.SourceFolder, folder_);
  auto again = Open();
  EXPECT_TRUE(Checked(again.get(), 106));
  EXPECT_TRUE(Checked(again.get(), 108));
  EXPECT_EQ(Lines(Files(again.get())), QStringList({"VTS_01_0.IFO", "VTS_02_0.IFO"}));
}

TEST_F(ExtractionDialogs, DetailDialogEnablesItsListsAndStoresOnlyOnOk) {
  // Silence mode has to be stored before Open(), or button 110 is disabled and no detail dialog
  // comes up. The indices differ from each other and from 0, so a list filled from the wrong field
  // shows a wrong text: 5 reads -48, 2 reads 3 and 1 reads 10.
  settings_.SplitMode = kSplitSilence;
  settings_.SilenceSplit = 0;
  settings_.SilenceLevelIndex = 5;
  settings_.SilenceTimeIndex = 2;
  settings_.MinIntervalIndex = 1;
  auto d = Open();
  ASSERT_TRUE(Enabled(d.get(), 110));

  // Order of the result, used by index below: silence level, silence time, minimum interval.
  auto lists = [](QWidget* detail) {
    return std::vector<QComboBox*>{FindControl<QComboBox>(detail, 103),
                                   FindControl<QComboBox>(detail, 104),
                                   FindControl<QComboBox>(detail, 105)};
  };
  // Cancel after changes stores nothing.
  EXPECT_TRUE(WithModal<ExtDetailDialog>([&] { ClickControl(d.get(), 110); },
                                         [&](ExtDetailDialog* detail) {
                                           // This runs inside the detail dialog's own loop while
                                           // the click on 110 is still waiting to return. A
                                           // failing ASSERT leaves just this lambda; WithModal()
                                           // then rejects the dialog, so the test goes on rather
                                           // than hanging.
                                           EXPECT_EQ(detail->windowTitle(),
                                                     "詳細設定（入力ｿｰｽ…VOB／VRO）");
                                           EXPECT_EQ(detail->parentWidget(), d.get());
                                           EXPECT_TRUE(Checked(detail, 102));
                                           std::vector<QComboBox*> l = lists(detail);
                                           // Disabled, with their last selections.
                                           for (QComboBox* c : l) EXPECT_FALSE(c->isEnabled());
                                           EXPECT_EQ(l[0]->currentText(), "-48");
                                           EXPECT_EQ(l[1]->currentText(), " 3");
                                           EXPECT_EQ(l[2]->currentText(), "10");
                                           ASSERT_EQ(l[0]->count(), 7);
                                           EXPECT_EQ(l[0]->itemText(3), "-60 推奨");
                                           ASSERT_EQ(l[1]->count(), 10);
                                           EXPECT_EQ(l[1]->itemText(0), " 1 推奨");
                                           ASSERT_EQ(l[2]->count(), 4);
                                           EXPECT_EQ(l[2]->itemText(3), "60");
                                           // 101 turns the silence split on and 102 turns it off.
                                           // The lists must follow at the click, before anything
                                           // is stored.
                                           ClickControl(detail, 101);
                                           for (QComboBox* c : l) EXPECT_TRUE(c->isEnabled());
                                           l[0]->setCurrentIndex(0);
                                           ClickControl(detail, 2);
                                         }));
  EXPECT_EQ(settings_.SilenceSplit, 0);
  EXPECT_EQ(settings_.SilenceLevelIndex, 5);

  EXPECT_TRUE(WithModal<ExtDetailDialog>([&] { ClickControl(d.get(), 110); },
                                         [&](ExtDetailDialog* detail) {
                                           // The picks go to an end of each list: first of 7
                                           // levels, last of 10 times, last of 4 intervals.
                                           // Switching off and on again before the OK shows that
                                           // disabling a list keeps its choice.
                                           ClickControl(detail, 101);
                                           std::vector<QComboBox*> l = lists(detail);
                                           l[0]->setCurrentIndex(0);
                                           l[1]->setCurrentIndex(9);
                                           l[2]->setCurrentIndex(3);
                                           ClickControl(detail, 102);
                                           for (QComboBox* c : l) EXPECT_FALSE(c->isEnabled());
                                           ClickControl(detail, 101);
                                           ClickControl(detail, 1);
                                           EXPECT_FALSE(detail->isVisible());
                                         }));
  EXPECT_EQ(settings_.SilenceSplit, 1);
  EXPECT_EQ(settings_.SilenceLevelIndex, 0);
  EXPECT_EQ(settings_.SilenceTimeIndex, 9);
  EXPECT_EQ(settings_.MinIntervalIndex, 3);
  // The extraction dialog itself is still open.
  EXPECT_TRUE(d->isVisible());
}

TEST_F(ExtractionDialogs, ConfirmTakesTheFilesInListOrderAndStaysOpenOnAFailure) {
  auto d = Open();
  QListWidget* files = Files(d.get());
  // Nothing selected.
  files->clearSelection();
  ClickControl(d.get(), 1);
  EXPECT_TRUE(d->isVisible());
  // `shown` is not cleared in this test, so the counts run on: 1 here, 2 after the bad IFO, and
  // still 2 after the confirm that works. The ASSERT on the size guards the indexing that follows.
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].caption, Caption::Error);
  EXPECT_EQ(prompter_.shown[0].text, "ファイルが選択されていません.");

  // Chapter mode on an IFO that is not one: the title set's message, still open.
  ClickControl(d.get(), 106);
  // The mode click has selected VTS_01_0.IFO, the first row, and SetUp() wrote it with no content,
  // so the title set cannot be read.
  ClickControl(d.get(), 1);
  EXPECT_TRUE(d->isVisible());
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[1].text, "VTSIファイルの形式が異常です.");
  EXPECT_EQ(settings_.SourceFolder, folder_);

  // Three VOB files clicked last to first are taken in list order.
  ClickControl(d.get(), 107);
  // The refill has already selected row 0. The plain click drops that selection first; with a Ctrl
  // click here, the later Ctrl click on row 0 would switch it off and leave two files.
  ClickRow(files, 2);
  ClickRow(files, 1, Qt::ControlModifier);
  ClickRow(files, 0, Qt::ControlModifier);
  ClickControl(d.get(), 1);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->sources().InputFiles,
            std::vector<std::string>(
                {folder_ + "VTS_01_1.VOB", folder_ + "vts_01_2.vob", folder_ + "VTS_02_1.VOB"}));
  EXPECT_TRUE(d->sources().ChapterSectors.empty());
  EXPECT_EQ(prompter_.shown.size(), 2u);
}

// A volume authored by the command line, extracted through the main dialog's source
// choice.
class ExtractionFromAVolume : public ::testing::Test {
 protected:
  static std::string Cli() {
    return QFile::encodeName(QCoreApplication::applicationDirPath() + "/../../brisalto")
        .toStdString();
  }
  void SetUp() override {
    ::setenv("BRISALTO_HOME", (temp_.path() + "home").c_str(), 1);
    std::string error;
    // Start() comes after the variable is set so that the session works in the temporary folder. A
    // fatal failure here makes GoogleTest skip the test body but still run TearDown().
    ASSERT_TRUE(session_.Start(&error)) << error;
  }
  void TearDown() override { ::unsetenv("BRISALTO_HOME"); }

  TempDir temp_;
  app::Session session_;
  platform::ScriptedPrompter prompter_;
};

// Tracks of one VOBU of audio each (87 LPCM packs), so that no silence completes them
// and what comes back is the source file itself.
constexpr size_t kVobuFrames = 87 * 502;

TEST_F(ExtractionFromAVolume, ChapterModeFillsTheSourcesAndTheTracksComeBackBitForBit) {
  const std::string cli = Cli();
  ASSERT_TRUE(std::filesystem::exists(cli)) << cli << ": build the brisalto target";
  const std::string music = temp_.path() + "音楽/";
  std::filesystem::create_directories(music);
  std::vector<std::string> sources;
  std::string args;
  for (int i = 0; i < 3; ++i) {
    // Interleaved stereo: 43,674 frames make 87,348 values or 174,696 bytes, which is 87 packs of
    // 2008 bytes and about 0.91 s at 48 kHz.
    std::vector<int16_t> samples(kVobuFrames * 2);
    // Each track has its own seed, so tracks in a wrong order fail the byte comparison. The
    // product wraps at 32 bits, which is defined for unsigned values, and the top half is taken
    // because the low bits of such a generator repeat quickly.
    uint32_t noise = 12345u + static_cast<uint32_t>(i);
    for (int16_t& s : samples) {
      noise = noise * 1664525u + 1013904223u;
      s = static_cast<int16_t>(noise >> 16);
    }
    std::string name = music;  // built piece by piece: GCC 12 at -O3 misreads a + b + c
    name += "曲 ";
    name += std::to_string(i + 1);
    name += ".wav";
    sources.push_back(name);
    brisalto::testing::WriteBytes(sources.back(),
                                  brisalto::testing::MakeWave(48000, 2, 16, samples));
    args += ' ';
    args += brisalto::testing::Quote(sources.back());
  }
  const std::string video_ts = temp_.path() + "disc/VIDEO_TS/";
  std::string out, err;
  ASSERT_EQ(brisalto::testing::RunCommand(
                "BRISALTO_HOME=" + brisalto::testing::Quote(temp_.path() + "cli") + " " +
                    brisalto::testing::Quote(cli) + " author --yes -o " +
                    brisalto::testing::Quote(video_ts) + args,
                &out, &err),
            0)
      << err;

  // The dialog opens in SourceFolder; the user moves into VIDEO_TS, picks chapter mode
  // and confirms the title set's IFO.
  session_.extraction().SourceFolder = temp_.path() + "disc/";
  session_.extraction().SplitMode = kSplitCells;
  const extract::SourceChooser choose = MakeExtractionChooser(nullptr, session_, prompter_);
  ExtractionSources chosen;
  bool confirmed = false;
  EXPECT_TRUE(WithModal<ExtPathSelectDialog>([&] { confirmed = choose(chosen); },
                                             [&](ExtPathSelectDialog* d) {
                                               auto* folders = FindControl<QListWidget>(d, 102);
                                               ClickRow(folders, RowOf(folders, "VIDEO_TS"));
                                               Settle();
                                               ClickControl(d, 106);
                                               EXPECT_EQ(Lines(Files(d)),
                                                         QStringList({"VTS_01_0.IFO"}));
                                               ClickControl(d, 1);
                                             }));
  ASSERT_TRUE(confirmed);
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(session_.extraction().SourceFolder, video_ts);
  EXPECT_EQ(session_.extraction().SplitMode, kSplitChapters);
  // The same IFO read directly gives the reference for the sectors. The dialog was given an IFO,
  // yet what it hands on as input is the VOB of that title set.
  ExtractionSources expected;
  ASSERT_EQ(extract::ReadTitleSetInfo(session_.io(), video_ts, "VTS_01_0.IFO", expected),
            extract::TitleSetRead::Ok);
  EXPECT_EQ(chosen.InputFiles, std::vector<std::string>{video_ts + "VTS_01_1.VOB"});
  EXPECT_EQ(chosen.ChapterSectors, expected.ChapterSectors);
  ASSERT_EQ(chosen.ChapterSectors.size(), 3u);
  EXPECT_EQ(chosen.ChapterSectors[0], 0u);

  // The extraction with that choice: each chapter is its source file again.
  const std::string tracks = temp_.path() + "tracks/";
  platform::NullProgress progress;
  std::optional<extract::ExtractResult> code;
  EXPECT_TRUE(WithModal<ExtPathSelectDialog>(
      [&] { code = session_.Extract(tracks, choose, prompter_, progress); },
      [&](ExtPathSelectDialog* d) {
        EXPECT_EQ(FindControl<QLabel>(d, 101)->text(), Q(video_ts));
        EXPECT_TRUE(Checked(d, 106));
        ClickControl(d, 1);
      }));
  EXPECT_EQ(code, extract::ExtractResult::Done);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].caption, Caption::Info);
  EXPECT_EQ(prompter_.shown[0].text, "正常終了しました.");
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string track = tracks + extract::TrackFileName(static_cast<unsigned>(i + 1));
    // The files are compared whole, so the header written by the extraction has to match that of
    // MakeWave() as well as the samples. Track numbers start at 1 while i starts at 0.
    EXPECT_EQ(brisalto::testing::ReadBytes(track), brisalto::testing::ReadBytes(sources[i]))
        << track;
  }
  EXPECT_FALSE(brisalto::testing::FileExists(tracks + extract::TrackFileName(4)));
}

}  // namespace
}  // namespace brisalto::ui::testing
