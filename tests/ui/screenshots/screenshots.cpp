#include "screenshots/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

#include "app/session.h"
#include "audio/wave.h"
#include "screenshots/dialog_screenshots.h"
#include "ui/about_dialog.h"
#include "ui/browser_dialog.h"
#include "ui/control_id.h"
#include "ui/frame_window.h"
#include "ui/logo_dialog.h"
#include "ui/look.h"
#include "ui/main_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/qt_prompter.h"
#include "ui/window_language.h"

namespace brisalto::ui {

namespace {

// A silent 16-bit stereo WAVE file of `seconds`, its samples a hole in the file: the
// lists and the size display see a track of that length without the disk paying for it.
bool WriteWave(const QString& path, uint32_t rate, int seconds = 251) {
  const uint32_t data_size = rate * 4 * static_cast<uint32_t>(seconds);
  const audio::WaveInfo info = audio::WaveInfo::Canonical(rate, data_size);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray header(reinterpret_cast<const char*>(info.bytes.data()), info.bytes.size());
  return file.write(header) == header.size() && file.resize(header.size() + data_size) &&
         file.flush();
}

bool Touch(const QString& path, bool executable = false) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.close();
  return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The music of the sample project and the files the other browsers look for.
struct Samples {
  QString root;
  QString album;    // a folder entry of three tracks
  QString singles;  // two loose files
  QString live;     // a folder entry that opens a title
  QString video_ts;
  QString tools;
};

bool MakeSamples(const QString& root, Samples& s) {
  QDir dir(root);
  s.root = root + "/";
  s.album = s.root + "ミュージック/朝の歌/";
  s.singles = s.root + "ミュージック/シングル/";
  s.live = s.root + "ミュージック/Live at the Harbour Hall 2024 (Remastered Edition)/";
  s.video_ts = s.root + "DVD/VIDEO_TS/";
  s.tools = s.root + "tools/";
  bool ok = true;
  for (const QString& folder :
       {s.album, s.singles, s.live, s.video_ts, s.tools, s.root + "ミュージック/旅の記録/"})
    ok = ok && dir.mkpath(folder);
  ok = ok && WriteWave(s.album + "01 夜明け.wav", 48000, 283) &&
       WriteWave(s.album + "02 朝霧.wav", 44100, 197) &&
       WriteWave(s.album + "03 陽だまり.wav", 48000, 342);
  ok = ok && WriteWave(s.singles + "風の街.wav", 48000) &&
       WriteWave(s.singles + "Blue Hour.WAV", 44100) && Touch(s.singles + "memo.txt");
  for (int i = 1; i <= 4; ++i)
    ok = ok &&
         WriteWave(s.live + QStringLiteral("Track %1 - Opening Theme from the Harbour.wav").arg(i),
                   48000);
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_2.VOB"})
    ok = ok && Touch(s.video_ts + name);
  ok = ok && Touch(s.tools + "player", true) && Touch(s.tools + "readme.txt");
  return ok;
}

bool titles_fit = true;

bool Save(QWidget* widget, const QString& path, int buttons = 1) {
  const bool ok =
      Capture(widget, QFileInfo(path).fileName(), buttons, &titles_fit).save(path, "PNG");
  if (!ok)
    std::fprintf(stderr, "brisalto-gui-screenshots: cannot write %s\n",
                 QFile::encodeName(path).constData());
  return ok;
}

// A message box nobody is there to click: every message is taken as read, every question
// answered Yes (the build's own questions, as a user going on would answer them).
class SilentPrompter : public platform::Prompter {
 public:
  explicit SilentPrompter(text::Language lang) : lang_(lang) {}
  void Show(platform::Caption, const std::string&) override {}
  bool Ask(const std::string&) override { return true; }
  text::Language language() const override { return lang_; }

 private:
  text::Language lang_;
};

// The window as a desktop shows it: a caption bar with its title over the client area and
// a thin frame, since the offscreen platform draws no window decorations.
QPixmap Framed(QWidget* window, const QString& name) {
  if (OnRealDisplay()) return Capture(window, name, 1, &titles_fit);
  QApplication::processEvents();
  const QPixmap client = window->grab();
  const qreal ratio = client.devicePixelRatio();
  const QSize size = client.deviceIndependentSize().toSize();
  const QFontMetrics fm(window->font());
  const int bar = fm.height() + 8;
  QPixmap framed(QSize(size.width() + 2, size.height() + bar + 2) * ratio);
  framed.setDevicePixelRatio(ratio);
  QPainter p(&framed);
  p.fillRect(QRect(0, 0, size.width() + 2, size.height() + bar + 2), QColor(64, 64, 64));
  QLinearGradient caption(0, 0, size.width(), 0);
  caption.setColorAt(0, QColor(0, 0, 128));
  caption.setColorAt(1, QColor(16, 132, 208));
  p.fillRect(QRect(1, 1, size.width(), bar), caption);
  p.setPen(Qt::white);
  QFont bold = window->font();
  bold.setBold(true);
  p.setFont(bold);
  p.drawText(QRect(8, 1, size.width() - 8 - bar, bar), Qt::AlignVCenter | Qt::AlignLeft,
             window->windowTitle());
  // The close box.
  const QRect box(size.width() - bar + 4, 4, bar - 6, bar - 6);
  p.fillRect(box, QColor(192, 192, 192));
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(box.topLeft() + QPoint(4, 4), box.bottomRight() - QPoint(4, 4));
  p.drawLine(box.topRight() + QPoint(-4, 4), box.bottomLeft() + QPoint(4, -4));
  p.drawPixmap(QPoint(1, bar + 1), client);
  return framed;
}

bool SavePixmap(const QPixmap& pixmap, const QString& path) {
  const bool ok = pixmap.save(path, "PNG");
  if (!ok)
    std::fprintf(stderr, "brisalto-gui-screenshots: cannot write %s\n",
                 QFile::encodeName(path).constData());
  return ok;
}

bool ShootDialog(BrowserDialog& dialog, const QString& path) {
  dialog.show();
  const bool ok = Save(&dialog, path);
  dialog.close();
  return ok;
}

}  // namespace

bool OnRealDisplay() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

QPixmap Capture(QWidget* window, const QString& name, int buttons, bool* fits) {
  QApplication::processEvents();
  if (!OnRealDisplay()) return window->grab();
  window->raise();
  window->activateWindow();
  // The manager frames the window shortly after it is mapped; then it settles.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
    // While the manager reparents the window Qt may report a frame of no size.
    const QRect frame = window->frameGeometry();
    if (frame != window->geometry() && frame.contains(window->geometry()) && waited.elapsed() > 400)
      break;
  }
  QApplication::processEvents();
  // A frame Qt has lost track of (it keeps the margins it read while the manager was
  // still reparenting) takes the margins of the last window framed well.
  static QMargins margins;
  QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  if (frame.contains(client))
    margins = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                       frame.right() - client.right(), frame.bottom() - client.bottom());
  else
    frame = client.marginsAdded(margins);
  const int needed = TitleBarWidth(window, buttons);
  std::printf("%s %d %d%s\n", QFile::encodeName(name).constData(), frame.width(), needed,
              frame.width() < needed ? " TITLE CUT" : "");
  if (frame.width() < needed || qEnvironmentVariableIsSet("BRISALTO_SHOT_GEOMETRY"))
    std::printf("  geometry %d,%d %dx%d frame %d,%d %dx%d visible %d state %d\n", window->x(),
                window->y(), window->width(), window->height(), frame.x(), frame.y(), frame.width(),
                frame.height(), window->isVisible(), static_cast<int>(window->windowState()));
  if (frame.width() < needed) *fits = false;
  QScreen* screen = window->screen();
  return screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                : window->grab();
}

int WriteScreenshots(const std::string& folder, text::Language lang) {
  const WindowLanguage language(lang);
  const QString out = QFile::decodeName(QByteArray::fromStdString(folder));
  QTemporaryDir temp;
  if (!temp.isValid() || !QDir().mkpath(out)) return 1;
  // Nothing of the user's program folder is read or written.
  qputenv("BRISALTO_HOME", QFile::encodeName(temp.path() + "/home"));
  Samples s;
  if (!MakeSamples(temp.path(), s)) return 1;

  app::Session session;
  session.set_language(lang);
  std::string error;
  if (!session.Start(&error)) {
    std::fprintf(stderr, "brisalto-gui: %s\n", error.c_str());
    return 1;
  }
  SilentPrompter prompter(lang);
  // The paths a user has set: a template in its disc folder, an output folder of its own.
  session.project().TemplatePath = Local(s.video_ts + "VTS_01_1.VOB");
  session.project().OutputFolder = Local(s.root + "DVD出力/VIDEO_TS/");
  MyFrameWindow frame(session, prompter);
  frame.show();
  MyDialog* dialog = frame.dialog();
  dialog->Drop({Local(s.album)});
  dialog->Drop({Local(s.singles + "風の街.wav"), Local(s.singles + "Blue Hour.WAV")});
  dialog->Drop({Local(s.live)});
  FindControl<QAbstractButton>(dialog, 105)->click();  // the live entry opens a title
  bool ok = Save(&frame, out + "/main_window.png", 2);

  // The file list active, two tracks of the first entry selected.
  auto* folders = FindControl<QListWidget>(dialog, 114);
  auto* files = FindControl<QListWidget>(dialog, 108);
  folders->setCurrentRow(0);
  files->setFocus();
  files->item(0)->setSelected(true);
  files->item(2)->setSelected(true);
  ok = Save(&frame, out + "/main_window_file_list.png", 2) && ok;

  const std::string program_folder = session.program_folder();
  {
    app::TrackLists& lists = dialog->lists();
    SrcPathSelectDialog d(Local(s.album), program_folder, lists, prompter, &frame);
    ok = ShootDialog(d, out + "/src_path_select_dialog.png") && ok;
  }
  {
    DstPathSelectDialog d(Local(s.root + "ミュージック"), program_folder, prompter, &frame);
    ok = ShootDialog(d, out + "/dst_path_select_dialog.png") && ok;
  }
  {
    SmpFileSelectDialog d(Local(s.video_ts + "VTS_01_1.VOB"), program_folder, prompter, &frame);
    ok = ShootDialog(d, out + "/smp_file_select_dialog.png") && ok;
  }
  {
    PlayerSelectDialog d(Local(s.tools + "player"), program_folder, prompter, &frame);
    ok = ShootDialog(d, out + "/player_select_dialog.png") && ok;
  }
  ok = WriteDialogScreenshots(out, session, prompter, &frame) && ok;

  // The progress window during a build, caught with its bar a good way on: a small project
  // of its own, so that the build writes only a few megabytes.
  app::Session build_session;
  build_session.set_language(lang);
  if (!build_session.Start(&error)) return 1;
  MyFrameWindow build_frame(build_session, prompter);
  build_frame.show();
  MyDialog* build_dialog = build_frame.dialog();
  const QString sessions = s.root + "ミュージック/旅の記録/";
  for (const char* name : {"01 出発.wav", "02 港.wav", "03 帰路.wav"})
    ok = WriteWave(sessions + name, 48000, 20) && ok;
  build_dialog->Drop({Local(sessions)});
  FindControl<QLineEdit>(build_dialog, 113)->setText(s.root + "DVD出力/VIDEO_TS/");
  bool shot = false;
  build_dialog->SetProgressHook([&](QtProgress& progress) {
    progress.SetPumpInterval(std::chrono::milliseconds(0));
    progress.SetPumpHook([&] {
      ProgressDialog* d = progress.dialog();
      if (shot || !d) return;
      const int inner = d->BarRect().width() - 2;
      if (d->FilledWidth() * 5 < inner * 2 || d->FilledWidth() * 4 > inner * 3) return;
      shot = true;
      ok = SavePixmap(Framed(d, "progress_dialog.png"), out + "/progress_dialog.png") && ok;
    });
  });
  FindControl<QAbstractButton>(build_dialog, 112)->click();
  build_dialog->SetProgressHook({});
  build_session.project().entries.clear();
  build_frame.hide();
  if (!shot) {
    std::fprintf(stderr, "brisalto-gui: the sample build showed no progress\n");
    ok = false;
  }
  // A file refused inside a dropped folder: the window's own message box, with the reason
  // line the command line gives too.
  {
    const QString refused = s.root + "ミュージック/取り込み/";
    ok = QDir().mkpath(refused) && WriteWave(refused + "01 朝.wav", 48000, 1) && ok;
    QFile bad(refused + "02 昼.wav");
    ok =
        bad.open(QIODevice::WriteOnly) &&
        bad.write("These are the liner notes of the album, a text file and not a WAVE file.") > 0 &&
        ok;
    bad.close();
    app::Session refuse_session;
    refuse_session.set_language(lang);
    if (!refuse_session.Start(&error)) return 1;
    QtPrompter boxes(lang);
    MyFrameWindow refuse_frame(refuse_session, boxes);
    boxes.SetOwner(&refuse_frame);
    refuse_frame.show();
    bool grabbed = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      grabbed = true;
      ok = SavePixmap(Framed(box, "refused_file_message.png"), out + "/refused_file_message.png") &&
           ok;
      box->accept();
    });
    refuse_frame.dialog()->Drop({Local(refused)});
    refuse_session.project().entries.clear();
    refuse_frame.hide();
    if (!grabbed) {
      std::fprintf(stderr, "brisalto-gui: the refused file showed no message\n");
      ok = false;
    }
  }
  {
    AboutDialog d(dialog);
    d.show();
    ok = SavePixmap(Framed(&d, "about_dialog.png"), out + "/about_dialog.png") && ok;
    d.close();
  }
  {
    LogoDialog d(ProgramLogo(session.io(), program_folder));
    d.show();
    ok = Save(&d, out + "/logo_dialog.png") && ok;
    d.hide();
  }
  session.project().entries.clear();
  frame.hide();
  if (!titles_fit)
    std::fprintf(stderr, "brisalto-gui-screenshots: a window is narrower than its title\n");
  return ok && titles_fit ? 0 : 1;
}

}  // namespace brisalto::ui
