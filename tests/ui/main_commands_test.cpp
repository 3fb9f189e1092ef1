// The main dialog's commands beside the lists: the size display with and without the
// template, the template and output boxes, play, the about box, the logo, and the files
// named on the command line.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/models/logo_bmp.h"
#include "audio/wave.h"
#include "support/test_support.h"
#include "ui/about_dialog.h"
#include "ui/application.h"
#include "ui/browser_dialog.h"
#include "ui/control_id.h"
#include "ui/frame_window.h"
#include "ui/gui_fixture.h"
#include "ui/help_window.h"
#include "ui/logo_dialog.h"
#include "ui/main_dialog.h"
#include "vob/template_builder.h"
#include "vob/template_probe.h"

namespace brisalto::ui::testing {
namespace {

namespace fs = std::filesystem;
using platform::Caption;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A 48 kHz WAVE file of `size` bytes in all, its audio a hole in the file.
void WriteSparseWave(const std::string& path, uint64_t size) {
  // The header is written and the file then grown to its full length, so 100 MB costs hardly any
  // disk. `size` must be at least 44, the canonical header, and fit 32 bits: below 44 the unsigned
  // subtraction wraps. For 100,000,000 the header states 99,999,956 bytes of audio.
  const audio::WaveInfo info = audio::WaveInfo::Canonical(48000, static_cast<uint32_t>(size - 44));
  brisalto::testing::WriteBytes(path, std::vector<uint8_t>(info.bytes.begin(), info.bytes.end()));
  fs::resize_file(path, size);
}

// A template whose first 8,388,608 bytes carry `payload` LPCM bytes: a NAV and a video
// pack, full LPCM packs of 2008 bytes, one shorter one for the rest, then padding.
std::vector<uint8_t> TemplateWithPayload(int64_t payload) {
  // With 7,340,032 bytes this gives 3655 full packs, or 7,339,240 bytes, and a last pack for the
  // other 792, for which Lpcm() gets 792 + 20 = 812. Padding can add to the length but not take
  // away, so the payload must leave room within the probed range.
  vob::testing::TemplateBuilder b;
  b.Nav();
  b.Video(28);
  for (; payload >= 2008; payload -= 2008) b.Lpcm();
  if (payload > 0) b.Lpcm(10, static_cast<int>(payload) + 20);
  while (b.bytes.size() < vob::kTemplateProbeBytes) b.Padding();
  return b.bytes;
}

// Control ids of the main dialog used below: 110 is the size text, 118 the template option with
// its path box 119 and browse button 120, 113 the output box with browse button 111, 106 play, 107
// the settings and 121 the help.
class MainCommands : public MainWindowTest {
 protected:
  QString SizeText() { return Caption(110); }
  QLineEdit* Edit(int id) { return Control<QLineEdit>(id); }
};

TEST_F(MainCommands, SizeDisplayFollowsTheListsAndTheTemplateOption) {
  EXPECT_EQ(SizeText(), "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.000 GB");
  const std::string music = Folder("music");
  WriteSparseWave(music + "long.wav", 100000000);
  ASSERT_TRUE(DragAndDrop(frame_.get(), {music + "long.wav"}));
  EXPECT_EQ(SizeText(), "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.096 GB");

  // Seven eighths of the template's first 8 MB are audio: the estimate grows by 8/7.
  const std::string templates = Folder("templates");
  brisalto::testing::WriteBytes(templates + "VTS_01_1.VOB", TemplateWithPayload(7340032));
  {
    vob::TemplateInfo info;
    // Checks the test's own template before the dialog is involved: 7,340,032 of 8,388,608 bytes
    // is 7/8. With a clearly different count the sizes expected below would not hold.
    ASSERT_EQ(vob::ProbeTemplate(session_.io(), templates + "VTS_01_1.VOB", info),
              vob::ProbeResult::Ok);
    ASSERT_EQ(info.ByteCount, 7340032);
  }
  EXPECT_FALSE(Enabled(119));
  EXPECT_FALSE(Enabled(120));
  // The path goes in while the box is still disabled. Nothing is expected of it until the click on
  // 118, after which it must be in the project and the size recomputed: 0.096 × 8/7 is about
  // 0.110.
  Edit(119)->setText(Q(templates + "VTS_01_1.VOB"));
  ClickControl(frame_->dialog(), 118);
  EXPECT_EQ(session_.authoring().SmpEnable, 1);
  EXPECT_TRUE(Enabled(119));
  EXPECT_TRUE(Enabled(120));
  EXPECT_EQ(session_.project().TemplatePath, templates + "VTS_01_1.VOB");
  EXPECT_EQ(SizeText(), "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.110 GB");

  // A template shorter than 8 MB, chosen in the browser: the factor is 1.0 again.
  std::vector<uint8_t> bytes = TemplateWithPayload(7340032);
  // What is cut off is 2048 bytes of the padding at the end, so the audio in the file is
  // unchanged. The length alone, now just under 8 MB, brings the factor back to 1.0.
  bytes.resize(bytes.size() - 2048);
  brisalto::testing::WriteBytes(templates + "VTS_02_1.VOB", bytes);
  ASSERT_TRUE(WithModal<SmpFileSelectDialog>([&] { ClickControl(frame_->dialog(), 120); },
                                             [&](SmpFileSelectDialog* d) {
                                               EXPECT_EQ(d->windowTitle(), "雛形ファイル選択");
                                               // Id 119 is the file list in this dialog, while in
                                               // the main dialog it is the template box.
                                               auto* files = FindControl<QListWidget>(d, 119);
                                               ClickRow(files, RowOf(files, "VTS_02_1.VOB"));
                                               ClickControl(d, 1);
                                             }));
  EXPECT_EQ(Edit(119)->text(), Q(templates + "VTS_02_1.VOB"));
  EXPECT_EQ(session_.project().TemplatePath, templates + "VTS_02_1.VOB");
  EXPECT_EQ(SizeText(), "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.096 GB");

  // Back to the 8/7 template, then the option off: the plain sum, the box and browse off.
  Edit(119)->setText(Q(templates + "VTS_01_1.VOB"));
  ClickControl(frame_->dialog(), 102);  // a list edit refreshes the display as well
  ClickControl(frame_->dialog(), 104);
  EXPECT_EQ(SizeText(), "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.110 GB");
  ClickControl(frame_->dialog(), 118);
  EXPECT_EQ(session_.authoring().SmpEnable, 0);
  EXPECT_FALSE(Enabled(119));
  EXPECT_FALSE(Enabled(120));
  EXPECT_EQ(SizeText(), "DVDｲﾒｰｼﾞのｻｲｽﾞ：0.096 GB");
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(MainCommands, EditBoxesShowTheStoredPathsAtSetUp) {
  session_.project().TemplatePath = "/媒体/VTS_01_1.VOB";
  session_.project().OutputFolder = "/出力 先/";
  session_.authoring().SmpEnable = 1;
  MyFrameWindow frame(session_, prompter_);
  EXPECT_EQ(FindControl<QLineEdit>(frame.dialog(), 119)->text(), "/媒体/VTS_01_1.VOB");
  EXPECT_EQ(FindControl<QLineEdit>(frame.dialog(), 113)->text(), "/出力 先/");
  EXPECT_TRUE(FindControl<QCheckBox>(frame.dialog(), 118)->isChecked());
  EXPECT_TRUE(FindControl<QWidget>(frame.dialog(), 119)->isEnabled());
}

TEST_F(MainCommands, OutputBrowserCancelChangesNothing) {
  const std::string out = Folder("出力 先");
  Edit(113)->setText(Q(out));
  ASSERT_TRUE(WithModal<DstPathSelectDialog>([&] { ClickControl(frame_->dialog(), 111); },
                                             [&](DstPathSelectDialog* d) {
                                               EXPECT_EQ(d->windowTitle(), "出力先フォルダ選択");
                                               EXPECT_EQ(d->browser().Folder(), out);
                                               ClickControl(d, 2);
                                             }));
  // The typed text was copied before the browser opened, and stays.
  EXPECT_EQ(session_.project().OutputFolder, out);
  EXPECT_EQ(Edit(113)->text(), Q(out));
}

TEST_F(MainCommands, PlayStartsThePlayerWithTheCaretTrack) {
  ClickControl(frame_->dialog(), 106);
  ASSERT_EQ(prompter_.shown.size(), 0u) << "disabled without tracks";
  frame_->dialog()->Play();
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].caption, Caption::Error);
  EXPECT_EQ(prompter_.shown[0].text, "WAVEファイルがありません.");

  // A player that writes down what it was given.
  const std::string dir = Folder("再生 ツール");
  const std::string record = dir + "args.txt";
  // The script writes its arguments one per line to a .part file and renames it when done, so the
  // loop that waits for `record` cannot see it half written. A path split at its space would come
  // out as several lines.
  brisalto::testing::WriteText(dir + "player", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record +
                                                   ".part\" && mv \"" + record + ".part\" \"" +
                                                   record + "\"\n");
  fs::permissions(dir + "player", fs::perms::owner_all);
  session_.authoring().PlayerPath = dir + "player";
  const std::string album = Folder("アルバム 1");
  for (const char* name : {"a 一.wav", "b 二.wav", "c 三.wav"}) WriteWave(album + name);
  WriteWave(Folder("other") + "x.wav");
  ASSERT_TRUE(DragAndDrop(frame_.get(), {Folder("other") + "x.wav"}));
  ASSERT_TRUE(DragAndDrop(frame_.get(), {album}));
  // Entry 2, the caret on its second track with the first and third selected too.
  ClickRow(folder_list(), 1);
  // Click order decides the caret: rows 0, 2 and 1 end up selected and the last one clicked, 1, is
  // current. That row is neither the first nor the last of the selection, so a play command that
  // took either end would be given another track.
  ClickRow(file_list(), 0);
  ClickRow(file_list(), 2, Qt::ControlModifier);
  ClickRow(file_list(), 1, Qt::ControlModifier);
  ASSERT_EQ(file_list()->currentRow(), 1);
  prompter_.shown.clear();
  ClickControl(frame_->dialog(), 106);
  for (int i = 0; i < 200 && !fs::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::vector<uint8_t> args = brisalto::testing::ReadBytes(record);
  EXPECT_EQ(std::string(args.begin(), args.end()), album + "b 二.wav\n");
  EXPECT_TRUE(prompter_.shown.empty());

  // A stored player that is this program (a link named like a player) is not started: it
  // would open another authoring window on the track.
  fs::remove(record);
  // The script leaves `record` behind if it is run, which is why the earlier one was removed. The
  // stored path ends in vlc and just the link's target carries the program's name, so the refusal
  // requires following the link.
  brisalto::testing::WriteText(dir + "brisalto-gui", "#!/bin/sh\n: > \"" + record + "\"\n");
  fs::permissions(dir + "brisalto-gui", fs::perms::owner_all);
  fs::create_symlink(dir + "brisalto-gui", dir + "vlc");
  session_.authoring().PlayerPath = dir + "vlc";
  ClickControl(frame_->dialog(), 106);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].caption, Caption::Error);
  EXPECT_EQ(prompter_.shown[0].text, "指定した再生プログラムは存在しません.");
  // A player started by mistake would need a moment to create the file, so its absence is tested
  // after a wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(MainCommands, ReturnPressesTheFocusedButtonOrTheDefaultExit) {
  // A focused button: Return presses it (the settings dialog opens).
  auto* settings = Control<QPushButton>(107);
  settings->setFocus();
  EXPECT_TRUE(WithModal<QDialog>([&] { QTest::keyClick(settings, Qt::Key_Return); },
                                 [](QDialog* d) { d->reject(); }));
  // Elsewhere (the folder list): the default button, the exit, which asks first.
  WriteWave(Folder("m") + "a.wav");
  ASSERT_TRUE(DragAndDrop(frame_.get(), {Folder("m") + "a.wav"}));
  frame_->activateWindow();
  // Keyboard focus takes effect in the active window, so the test waits for activation before it
  // sets the focus and presses keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  folder_list()->setFocus();
  prompter_.shown.clear();
  // The scripted answer is no first, which must leave the window open, then yes. Return and the
  // keypad's Enter are separate key codes in Qt, and both have to reach the default button.
  prompter_.answers = {false};
  QTest::keyClick(folder_list(), Qt::Key_Return);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, "終了しますか？");
  EXPECT_TRUE(frame_->isVisible());
  prompter_.answers = {true};
  QTest::keyClick(folder_list(), Qt::Key_Enter);
  EXPECT_FALSE(frame_->isVisible());
}

TEST_F(MainCommands, AboutBoxShowsTheVersionAndStaysOnTheScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // The main window close to the screen's right and bottom edges.
  frame_->move(screen->geometry().right() - frame_->width() / 4,
               screen->geometry().bottom() - frame_->height() / 4);
  Settle();
  ASSERT_TRUE(
      WithModal<AboutDialog>([&] { FindControl<QAction>(frame_.get(), kMenuAbout)->trigger(); },
                             [&](AboutDialog* d) {
                               EXPECT_EQ(d->windowTitle(), "バージョン情報");
                               EXPECT_EQ(FindControl<QLabel>(d, 100)->text(), "Brisalto Ver 2.00");
                               // Placed by the main window alone, the box would stick out, as
                               // about a quarter of that window's width and height is on the
                               // screen. QRect::right() and bottom() name the last pixel inside,
                               // so the box may equal the screen's values without crossing the
                               // edge.
                               EXPECT_TRUE(screen->geometry().contains(d->frameGeometry()));
                               // Pulled back: its right and bottom edges on the screen's.
                               EXPECT_EQ(d->frameGeometry().right(), screen->geometry().right());
                               EXPECT_EQ(d->frameGeometry().bottom(), screen->geometry().bottom());
                               auto* ok = FindControl<QPushButton>(d, 1);
                               ASSERT_NE(ok, nullptr);
                               EXPECT_EQ(ok->text(), "OK");
                               EXPECT_TRUE(ok->isDefault());
                               ClickControl(d, 1);
                               EXPECT_FALSE(d->isVisible());
                             }));
}

TEST_F(MainCommands, AboutBoxSitsCentredAThirdDownBelowTheCaptionAndMenu) {
  QScreen* screen = QGuiApplication::primaryScreen();
  frame_->move(screen->geometry().topLeft() + QPoint(20, 20));
  Settle();
  ASSERT_TRUE(WithModal<AboutDialog>(
      [&] { frame_->dialog()->About(); },
      [&](AboutDialog* d) {
        QWidget* main = frame_->dialog();
        const QPoint at = main->mapToGlobal(QPoint(0, 0));
        const QRect own = d->frameGeometry();
        // The caption's height is the gap between the frame's top and the window's inside; without
        // window decorations it is 0. The divisions below cut off fractions: with 301 pixels to
        // spare in height the box sits 100 down, plus caption and menu.
        const int caption = frame_->geometry().y() - frame_->frameGeometry().y();
        const int menu = frame_->menuBar()->height();
        EXPECT_EQ(own.x(), at.x() + (main->width() - own.width()) / 2);
        EXPECT_EQ(own.y(), at.y() + (main->height() - own.height()) / 3 + caption + menu);
      }));
}

TEST_F(MainCommands, NoDialogOpensWhileBusyButHelpDoes) {
  QStringList opened;
  UrlSink sink(&opened);
  QDesktopServices::setUrlHandler("file", &sink, "Open");
  WriteWave(Folder("m") + "a.wav");
  ASSERT_TRUE(DragAndDrop(frame_.get(), {Folder("m") + "a.wav"}));
  // The option is on and a track is loaded, so neither a disabled template nor an empty list can
  // be what keeps BrowseTemplate() from opening a dialog and Play() from showing its message.
  session_.authoring().SmpEnable = 1;
  BusyGuard busy(session_.context());
  const auto none = [](QDialog*) { ADD_FAILURE() << "a dialog opened"; };
  EXPECT_FALSE(WithModal<QDialog>([&] { frame_->dialog()->BrowseOutput(); }, none));
  EXPECT_FALSE(WithModal<QDialog>([&] { frame_->dialog()->BrowseTemplate(); }, none));
  EXPECT_FALSE(WithModal<QDialog>([&] { frame_->dialog()->About(); }, none));
  frame_->dialog()->Play();
  frame_->dialog()->Help();
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_NE(frame_->dialog()->help_window(), nullptr);
  EXPECT_TRUE(frame_->dialog()->help_window()->isVisible());
  EXPECT_FALSE(frame_->dialog()->help_window()->isModal());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(prompter_.shown.empty());
}

// The images of the document the help window shows, by their names.
std::vector<QString> ImageNames(QTextDocument* document) {
  // An image is a text fragment with an image format, so the fragments of every block are looked
  // at. The names come as the page writes them, in document order and with repeats.
  std::vector<QString> names;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        names.push_back(it.fragment().charFormat().toImageFormat().name());
  return names;
}

TEST_F(MainCommands, HelpOpensInItsOwnWindowWithItsPicturesAndTheBrowserOnRequest) {
  QStringList opened;
  UrlSink sink(&opened);
  QDesktopServices::setUrlHandler("file", &sink, "Open");
  // One picture is missing from the program folder: the program's own copy stands in.
  ClickControl(frame_->dialog(), 121);
  // Deleted after the first opening and before the second, so the page has to be shown again
  // without this file on disk. The pointer `help` is used on after close(), so closing must hide
  // the window and not destroy it.
  fs::remove(session_.program_folder() + "help/about_dialog.png");
  HelpWindow* help = frame_->dialog()->help_window();
  ASSERT_NE(help, nullptr);
  help->close();
  FindControl<QAction>(frame_.get(), kMenuHelp)->trigger();
  EXPECT_EQ(frame_->dialog()->help_window(), help) << "one help window, shown again";
  ASSERT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), "Brisalto Ver 2.00 ヘルプ");
  EXPECT_EQ(help->browser()->source(),
            QUrl::fromLocalFile(Q(session_.program_folder() + "README.HTM")));
  EXPECT_TRUE(help->browser()->toPlainText().contains("メイン画面"));
  const std::vector<QString> images = ImageNames(help->browser()->document());
  ASSERT_GE(images.size(), 10u);
  bool about_seen = false;
  for (const QString& name : images) {
    // Names are resolved against the page's address to get the keys under which the document holds
    // its pictures. A picture that failed to load comes back as a null image.
    const QVariant image = help->browser()->document()->resource(
        QTextDocument::ImageResource, help->browser()->source().resolved(QUrl(name)));
    EXPECT_FALSE(image.value<QImage>().isNull()) << name.toStdString();
    about_seen = about_seen || name.endsWith("about_dialog.png");
  }
  EXPECT_TRUE(about_seen);
  // Japanese from the top; English at its own part further down.
  EXPECT_EQ(help->browser()->verticalScrollBar()->value(), 0);
  help->Open(session_.program_folder() + "README.HTM", text::Language::English);
  EXPECT_GT(help->browser()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(opened.empty()) << "no browser without asking";

  help->findChild<QAbstractButton*>("open_in_browser")->click();
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(
      opened,
      QStringList{QUrl::fromLocalFile(Q(session_.program_folder() + "README.HTM")).toString()});
}

TEST(LogoDialogTest, ShowsTheProgramFoldersLogoForItsTimeThenCloses) {
  TempDir temp;
  platform::Io io;
  // A 320 × 200 file with 16 colours: colour 5 is pure red, every pixel uses it.
  std::vector<uint8_t> bmp(54 + 16 * 4 + 64000, 0);
  // Offsets follow the BMP format: 18 is the width, low byte first, so 64 + 1 × 256 = 320; 22 is
  // the height and 46 the number of colours. The data offset and the bit depth stay 0, so the
  // reader cannot be relying on them.
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[18] = 320 & 0xFF;
  bmp[19] = 320 >> 8;
  bmp[22] = 200;
  bmp[46] = 16;
  // Palette entries are blue, green, red and a spare byte, so 54 + 5 × 4 + 2 = 76 is the red of
  // colour 5. The pixels start behind the 16 entries, at 54 + 64 = 118.
  bmp[54 + 5 * 4 + 2] = 255;
  std::fill(bmp.begin() + 54 + 64, bmp.end(), 5);
  brisalto::testing::WriteBytes(temp.path() + "LOGO.BMP", bmp);
  const app::LogoImage logo = ProgramLogo(io, temp.path());
  EXPECT_EQ(logo.palette[5], 0xFF0000u);
  // The file defines colours 0 to 15; entry 16, the first beyond them, must still be the initial
  // logo's.
  EXPECT_EQ(logo.palette[16], app::InitialLogo().palette[16]);

  LogoDialog dialog(logo, 100);
  EXPECT_EQ(dialog.image().size(), QSize(320, 200));
  EXPECT_EQ(dialog.image().pixel(0, 0), 0xFFFF0000u);
  const auto start = std::chrono::steady_clock::now();
  // Nobody clicks: exec() has to end by itself and report Accepted. The lower limit is the 100 ms
  // asked for, and the upper one leaves room for a slow machine.
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  EXPECT_LT(waited, std::chrono::milliseconds(1500));

  // A file that is no bitmap: the initial one.
  brisalto::testing::WriteText(temp.path() + "LOGO.BMP", "GIF89a");
  EXPECT_EQ(ProgramLogo(io, temp.path()), app::InitialLogo());
  // None at all: the program's own copy is put there and shown.
  fs::remove(temp.path() + "LOGO.BMP");
  const app::LogoImage bundled = ProgramLogo(io, temp.path());
  EXPECT_TRUE(fs::exists(temp.path() + "LOGO.BMP"));
  EXPECT_NE(bundled, app::InitialLogo());
}

TEST(TMyAppCommandLine, NamedFilesAreAddedAsIfDroppedOnceTheWindowShows) {
  TempDir temp;
  ::setenv("BRISALTO_HOME", (temp.path() + "home").c_str(), 1);
  {
    fs::create_directories(temp.path() + "album");
    for (const char* name : {"one.wav", "two.wav"}) WriteWave(temp.path() + name);
    WriteWave(temp.path() + "album/a.wav");
    // The inner block destroys the application object before the variable is unset and before
    // `temp` goes.
    TMyApp app(text::Language::Japanese);
    std::string error;
    ASSERT_TRUE(app.Start(&error, false)) << error;
    // The window is not shown yet, so the names are kept and the project stays empty. The empty
    // call after show() adds what was kept. two.wav and one.wav become one entry although album
    // stands between them.
    app.Open({temp.path() + "two.wav", temp.path() + "album", temp.path() + "one.wav"});
    EXPECT_TRUE(app.session().project().entries.empty());
    app.frame()->show();
    app.Open({});
    // The loose files as one entry, then the folder: the drop rules.
    EXPECT_EQ(Lines(FindControl<QListWidget>(app.frame()->dialog(), 114)),
              QStringList({"01: " + Q(temp.path()), "02: " + Q(temp.path() + "album/")}));
    app.session().project().entries.clear();
  }
  ::unsetenv("BRISALTO_HOME");
}

}  // namespace
}  // namespace brisalto::ui::testing
