// The build run from the window, end to end: tracks dropped, a title start marked, the
// output folder chosen in its browser, the build pressed; libdvdread judges the volume.
// Then the progress window closed in the middle of title 2, and the size display.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/context.h"
#include "audio/wave.h"
#include "extract/engine.h"
#include "ifo/commands.h"
#include "subtitle/captions.h"
#include "text/messages.h"
#include "text/sjis.h"
#include "ui/about_dialog.h"
#include "ui/browser_dialog.h"
#include "ui/extraction_dialogs.h"
#include "ui/gui_fixture.h"
#include "ui/help_window.h"
#include "ui/progress_dialog.h"
#include "ui/setting_dialog.h"
#include "vob/template_builder.h"

namespace brisalto::ui::testing {
namespace {

namespace fs = std::filesystem;
using platform::Caption;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The final message of a region 2 volume from the window: which players it leaves out.
const std::string kFinishedRegion2 =
    "正常終了しました.\nリージョン2のみ（日本、ヨーロッパ、中東、南アフリカ、エジプト）: "
    "設定の「ﾘｰｼﾞｮﾝNo. "
    "ALL」でどの地域でも再生できます";

constexpr char kCaptions[] =
    "@START\r\n"
    "@TIME 0.3\r\n"
    "@POS 60, 340\r\n"
    "@COLOR 1\r\n"
    "朝の光\r\n"
    "@END\r\n";

// The titles and their chapter counts as libdvdread reads them from `disc` (the folder
// holding VIDEO_TS); empty when the volume cannot be opened.
std::vector<int> TitleChapters(const std::string& disc) {
  std::vector<int> chapters;
  dvd_reader_t* dvd = DVDOpen(disc.c_str());
  if (!dvd) return chapters;
  if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
    for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
      ifo_handle_t* vts = ifoOpen(dvd, vmg->tt_srpt->title[t].title_set_nr);
      // The title's chapters as the manager lists them, checked against its program chain.
      const int ptts = vmg->tt_srpt->title[t].nr_of_ptts;
      chapters.push_back(vts && vts->vts_pgcit->pgci_srp[0].pgc->nr_of_programs == ptts ? ptts
                                                                                        : -1);
      if (vts) ifoClose(vts);
    }
    ifoClose(vmg);
  }
  DVDClose(dvd);
  return chapters;
}

// Subpicture packs (private stream 1, sub-stream 0x20) in a VOB file: the captions made it.
int SubpicturePacks(const std::string& vob) {
  const std::vector<uint8_t> bytes = brisalto::testing::ReadBytes(vob);
  int packs = 0;
  for (size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
    const uint8_t* p = bytes.data() + at;
    if (p[14] == 0 && p[15] == 0 && p[16] == 1 && p[17] == 0xBD && p[23 + p[22]] == 0x20) ++packs;
  }
  return packs;
}

class WindowBuild : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    music_ = Folder("music");
    disc_ = Folder("disc");
    Folder("disc/VIDEO_TS");
    output_ = disc_ + "VIDEO_TS/";
    // Title 1: a track with captions; title 2: a 48 kHz track and a 44.1 kHz one.
    Track("01 朝.wav", 48000, 1.5);
    brisalto::testing::WriteText(subtitle::CaptionFilePath(tracks_[0]),
                                 text::Utf8ToCp932(kCaptions));
    Track("02 昼.wav", 48000, 2.0);
    Track("03 夜.wav", 44100, 1.0);
  }

  void Track(const std::string& name, uint32_t rate, double seconds) {
    tracks_.push_back(music_ + name);
    brisalto::testing::WriteBytes(
        tracks_.back(), brisalto::testing::MakeWave(
                            rate, 2, 16, brisalto::testing::StereoSine(rate, 440, seconds, 0.3)));
  }

  // Three drops, three folder entries; the second opens title 2.
  void Arrange() {
    for (const std::string& track : tracks_) ASSERT_TRUE(DragAndDrop(frame_.get(), {track}));
    ASSERT_EQ(folder_list()->count(), 3);
    ClickRow(folder_list(), 1);
    ClickControl(frame_->dialog(), 105);
    ASSERT_EQ(session_.project().entries[1].TitleStart, 1);
  }

  // The output folder: its parent typed into 113, then VIDEO_TS chosen in the browser.
  void ChooseOutput() {
    Control<QLineEdit>(113)->setText(Q(disc_));
    const bool opened =
        WithModal<DstPathSelectDialog>([&] { ClickControl(frame_->dialog(), 111); },
                                       [&](DstPathSelectDialog* d) {
                                         auto* folders = FindControl<QListWidget>(d, 102);
                                         ClickRow(folders, RowOf(folders, "VIDEO_TS"));
                                         Settle();
                                         ClickControl(d, 1);
                                       });
    ASSERT_TRUE(opened);
    EXPECT_EQ(Control<QLineEdit>(113)->text(), Q(output_));
    EXPECT_EQ(session_.project().OutputFolder, output_);
  }

  void Build() { ClickControl(frame_->dialog(), 112); }
  const platform::ScriptedPrompter::Shown& Last() { return prompter_.shown.back(); }

  std::string music_, disc_, output_;
  std::vector<std::string> tracks_;
};

TEST_F(WindowBuild, DroppedTracksBecomeTwoTitlesWithTheirChapters) {
  Arrange();
  ChooseOutput();
  // What the window shows of the run: its caption, the bar moving, the wait cursor.
  QStringList captions;
  int widest = 0;
  bool waiting = false;
  bool centred = true;
  bool cyan = false, blue = false;
  frame_->dialog()->SetProgressHook([&](QtProgress& progress) {
    progress.SetPumpInterval(std::chrono::milliseconds(0));
    progress.SetPumpHook([&] {
      ProgressDialog* d = progress.dialog();
      if (!d) return;
      if (!captions.contains(d->windowTitle())) captions << d->windowTitle();
      // Centred on the main dialog.
      const QRect main(frame_->dialog()->mapToGlobal(QPoint(0, 0)), frame_->dialog()->size());
      centred = centred && std::abs(d->frameGeometry().center().x() - main.center().x()) <= 1 &&
                std::abs(d->frameGeometry().center().y() - main.center().y()) <= 1;
      widest = std::max(widest, d->FilledWidth());
      // Cyan while the VOBU pointers are rewritten, blue while multiplexing.
      if (d->FilledWidth() > 0 && d->windowTitle() == "VOBUﾎﾟｲﾝﾀ更新中")
        cyan = cyan || d->color() == platform::BarColor::Cyan;
      if (d->FilledWidth() > 0 && d->windowTitle() == "DVD-Video Volume作成中")
        blue = blue || d->color() == platform::BarColor::Blue;
      waiting = waiting || (QApplication::overrideCursor() &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
  });
  Build();
  ASSERT_FALSE(prompter_.shown.empty());
  EXPECT_EQ(Last().caption, Caption::Info);
  EXPECT_EQ(Last().text, kFinishedRegion2);
  EXPECT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(TitleChapters(disc_), std::vector<int>({1, 2}));
  EXPECT_GT(SubpicturePacks(output_ + "VTS_01_1.VOB"), 0);
  EXPECT_EQ(SubpicturePacks(output_ + "VTS_02_1.VOB"), 0);
  EXPECT_EQ(captions, QStringList({"DVD-Video Volume作成中", "VOBUﾎﾟｲﾝﾀ更新中"}))
      << captions.join(",").toStdString();
  EXPECT_TRUE(cyan);
  EXPECT_TRUE(blue);
  EXPECT_GT(widest, 0);
  EXPECT_TRUE(waiting);
  EXPECT_TRUE(centred);
  // All gone once the run is over.
  EXPECT_EQ(frame_->dialog()->progress(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(session_.busy());
}

TEST_F(WindowBuild, ClosingTheProgressWindowInTitleTwoCancelsThenTheNextBuildSucceeds) {
  Arrange();
  ChooseOutput();
  bool closed = false;
  frame_->dialog()->SetProgressHook([&](QtProgress& progress) {
    progress.SetPumpInterval(std::chrono::milliseconds(0));
    progress.SetPumpHook([&] {
      // Title 2's first VOB exists from the start of its multiplex.
      if (!closed && fs::exists(output_ + "VTS_02_1.VOB") && progress.dialog()) {
        closed = true;
        progress.dialog()->close();  // as the close box does
      }
    });
  });
  Build();
  ASSERT_TRUE(closed);
  ASSERT_FALSE(prompter_.shown.empty());
  EXPECT_EQ(Last().caption, Caption::Error);
  EXPECT_EQ(Last().text, "DVD-Video Volumeの作成を中止しました.");
  // Title 1 is complete, title 2 partial, no video manager.
  for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"})
    EXPECT_GT(fs::file_size(output_ + name), 0u) << name;
  EXPECT_EQ(fs::file_size(output_ + "VTS_01_0.IFO"), fs::file_size(output_ + "VTS_01_0.BUP"));
  EXPECT_FALSE(fs::exists(output_ + "VTS_02_0.IFO"));
  EXPECT_FALSE(fs::exists(output_ + "VIDEO_TS.IFO"));
  EXPECT_FALSE(session_.busy());

  // Again into the same folder: the old files go after the question.
  frame_->dialog()->SetProgressHook({});
  prompter_.shown.clear();
  prompter_.answers = {true};
  Build();
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[0].caption, Caption::Confirm);
  EXPECT_EQ(Last().text, kFinishedRegion2);
  EXPECT_EQ(TitleChapters(disc_), std::vector<int>({1, 2}));
}

// What a build in progress lets through: the help document, and nothing else.
TEST_F(WindowBuild, DuringABuildOnlyHelpWorks) {
  Arrange();
  ChooseOutput();
  QStringList opened;
  UrlSink sink(&opened);
  QDesktopServices::setUrlHandler("file", &sink, "Open");
  int tries = 0;
  bool modal = false;
  frame_->dialog()->SetProgressHook([&](QtProgress& progress) {
    progress.SetPumpInterval(std::chrono::milliseconds(0));
    progress.SetPumpHook([&] {
      if (!session_.busy() || tries++ > 0) return;
      // A dialog that wrongly opened would be found and closed here.
      QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
          modal = true;
          w->close();
        }
      });
      ClickControl(frame_->dialog(), 121);
      FindControl<QAction>(frame_.get(), kMenuHelp)->trigger();
      for (int id : {106, 111, 120, 2}) ClickControl(frame_->dialog(), id);
      FindControl<QAction>(frame_.get(), kMenuAbout)->trigger();
      FindControl<QAction>(frame_.get(), kMenuExit)->trigger();
      frame_->close();
    });
  });
  Build();
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(tries > 0, true);
  EXPECT_FALSE(modal);
  // Help opened its own window, twice the same one, and no browser.
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_NE(frame_->dialog()->help_window(), nullptr);
  EXPECT_TRUE(frame_->dialog()->help_window()->isVisible());
  EXPECT_TRUE(frame_->isVisible());
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(Last().text, kFinishedRegion2);
}

// The settings dialog from button 107 switches the play mode to endless; the build from
// the window follows it; the extraction from button 117 in chapter mode gives back each
// track bit for bit.
TEST_F(MainWindowTest, SettingsThenBuildThenExtractionAllFromTheWindow) {
  const std::string music = Folder("音楽");
  std::vector<std::string> sources;
  for (int i = 0; i < 3; ++i) {
    // One VOBU of noise each (87 LPCM packs): no silence to pad, the track comes back whole.
    std::vector<int16_t> samples(87 * 502 * 2);
    uint32_t noise = 777u + static_cast<uint32_t>(i);
    for (int16_t& s : samples) {
      noise = noise * 1664525u + 1013904223u;
      s = static_cast<int16_t>(noise >> 16);
    }
    sources.push_back(music + "曲 " + std::to_string(i + 1) + ".wav");
    brisalto::testing::WriteBytes(sources.back(),
                                  brisalto::testing::MakeWave(48000, 2, 16, samples));
  }
  ASSERT_TRUE(DragAndDrop(frame_.get(), {music}));

  session_.authoring().PlayerPath = "/bin/sh";  // a player that exists, for the OK check
  ASSERT_TRUE(WithModal<SettingDialog>([&] { ClickControl(frame_->dialog(), 107); },
                                       [&](SettingDialog* d) {
                                         ClickControl(d, 106);  // endless
                                         ClickControl(d, 1);
                                       }));
  EXPECT_EQ(session_.authoring().DC_TitleSeries, 1);

  const std::string disc = Folder("disc");
  const std::string video_ts = disc + "VIDEO_TS/";
  Control<QLineEdit>(113)->setText(Q(video_ts));
  ClickControl(frame_->dialog(), 112);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, kFinishedRegion2);
  EXPECT_EQ(TitleChapters(disc), std::vector<int>({3}));
  // Endless: the last title's program chain calls the menu's first one instead of ending.
  {
    dvd_reader_t* dvd = DVDOpen(disc.c_str());
    ASSERT_NE(dvd, nullptr);
    ifo_handle_t* vts = ifoOpen(dvd, 1);
    ASSERT_NE(vts, nullptr);
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[0].pgc;
    ASSERT_NE(pgc->command_tbl, nullptr);
    ASSERT_GE(pgc->command_tbl->nr_of_post, 1);
    const uint8_t* post = pgc->command_tbl->post_cmds[0].bytes;
    EXPECT_EQ(std::vector<uint8_t>(post, post + 8),
              std::vector<uint8_t>(ifo::cmd::kCallVmgmPgc1.begin(), ifo::cmd::kCallVmgmPgc1.end()));
    ifoClose(vts);
    DVDClose(dvd);
  }
  // The settings file of the exit holds it.
  ASSERT_TRUE(session_.SaveSettings());
  {
    app::Session next;
    std::string error;
    ASSERT_TRUE(next.Start(&error)) << error;
    EXPECT_EQ(next.authoring().DC_TitleSeries, 1);
  }

  // The extraction into the folder box 113 names, from the volume's title set in chapters.
  const std::string tracks = Folder("tracks");
  Control<QLineEdit>(113)->setText(Q(tracks));
  session_.extraction().SourceFolder = disc;
  prompter_.shown.clear();
  QStringList captions;
  frame_->dialog()->SetProgressHook([&](QtProgress& progress) {
    progress.SetPumpInterval(std::chrono::milliseconds(0));
    progress.SetPumpHook([&] {
      if (progress.dialog() && !captions.contains(progress.dialog()->windowTitle()))
        captions << progress.dialog()->windowTitle();
    });
  });
  ASSERT_TRUE(WithModal<ExtPathSelectDialog>([&] { ClickControl(frame_->dialog(), 117); },
                                             [&](ExtPathSelectDialog* d) {
                                               auto* folders = FindControl<QListWidget>(d, 102);
                                               ClickRow(folders, RowOf(folders, "VIDEO_TS"));
                                               Settle();
                                               ClickControl(d, 106);  // chapters
                                               ClickControl(d, 1);
                                             }));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].caption, Caption::Info);
  EXPECT_EQ(prompter_.shown[0].text, "正常終了しました.");
  EXPECT_EQ(captions, QStringList({"音声抽出中（VOB/VRO→WAVE）"}));
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string track = tracks + extract::TrackFileName(static_cast<unsigned>(i + 1));
    EXPECT_EQ(brisalto::testing::ReadBytes(track), brisalto::testing::ReadBytes(sources[i]))
        << track;
  }
  EXPECT_FALSE(fs::exists(tracks + extract::TrackFileName(4)));
}

// What the window costs a build: a 20-minute 48 kHz track built from the window (progress
// window, throttled pumping, default settings) against the command line on the same file.
// Run on request: --gtest_also_run_disabled_tests --gtest_filter='*TwentyMinute*'.
TEST_F(MainWindowTest, DISABLED_TwentyMinuteTrackFromTheWindowAgainstTheCommandLine) {
  const std::string music = Folder("music");
  const std::string track = music + "twenty.wav";
  brisalto::testing::WriteBytes(
      track, brisalto::testing::MakeWave(48000, 2, 16,
                                         brisalto::testing::StereoSine(48000, 440, 20 * 60, 0.3)));
  ASSERT_TRUE(DragAndDrop(frame_.get(), {track}));
  const auto seconds = [](auto from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  };
  double gui = 1e9, cli = 1e9, bare = 1e9;
  // The best of five of each, the output removed after every build so that the page cache
  // starts alike.
  for (int run = 0; run < 5; ++run) {
    const std::string out = Folder("gui" + std::to_string(run));
    FindControl<QLineEdit>(frame_->dialog(), 113)->setText(Q(out));
    prompter_.shown.clear();
    auto start = std::chrono::steady_clock::now();
    ClickControl(frame_->dialog(), 112);
    gui = std::min(gui, seconds(start));
    ASSERT_FALSE(prompter_.shown.empty());
    ASSERT_EQ(prompter_.shown.back().text, kFinishedRegion2);
    fs::remove_all(out);

    const std::string home = Folder("cli_home" + std::to_string(run));
    start = std::chrono::steady_clock::now();
    ASSERT_EQ(brisalto::testing::RunCommand(
                  "BRISALTO_HOME=" + brisalto::testing::Quote(home) +
                  " " BRISALTO_CLI " author --yes -o " +
                  brisalto::testing::Quote(Folder("cli" + std::to_string(run))) + " " +
                  brisalto::testing::Quote(track)),
              0);
    cli = std::min(cli, seconds(start));
    fs::remove_all(temp_.path() + "cli" + std::to_string(run));

    // The same build in this process without any window: what the window itself costs.
    platform::NullProgress none;
    start = std::chrono::steady_clock::now();
    session_.project().OutputFolder = Folder("bare" + std::to_string(run));
    const app::BuildReport report = session_.Author(prompter_, none);
    bare = std::min(bare, seconds(start));
    ASSERT_EQ(report.outcome, app::BuildOutcome::Done);
    fs::remove_all(temp_.path() + "bare" + std::to_string(run));
  }
  std::printf(
      "window %.3f s, command line %.3f s, no window %.3f s; window / command line %.3f, "
      "window / no window %.3f\n",
      gui, cli, bare, gui / cli, gui / bare);
  // A few per cent at most; the margin covers a busy machine.
  EXPECT_LT(gui / cli, 1.10);
}

}  // namespace
}  // namespace brisalto::ui::testing
