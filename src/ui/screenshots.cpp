/*
 * Builds sample files in a temporary folder, starts a real session on them and drives the main
 * window by drops and clicks, then grabs each window into a PNG file. All shots share that one
 * session and frame, so the order of steps matters: the entries dropped first are what later shots
 * display. A failure during setup ends the run at once, whereas a shot that cannot be saved is
 * only remembered, and the remaining ones are still attempted.
 */
#include "ui/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "app/session.h"
#include "audio/wave.h"
#include "ui/browser_dialog.h"
#include "ui/control_id.h"
#include "ui/dialog_screenshots.h"
#include "ui/frame_window.h"
#include "ui/main_dialog.h"
#include "ui/qt_prompter.h"

namespace brisalto::ui {

namespace {

// A short silent 16-bit stereo WAVE file.
bool WriteWave(const QString& path, uint32_t rate) {
  // A tenth of a second at 4 bytes per frame (two 16-bit channels): 48000 Hz gives 4800 frames and
  // 19200 bytes, 44100 Hz gives 4410 frames and 17640 bytes.
  const uint32_t data_size = rate / 10 * 4;
  const audio::WaveInfo info = audio::WaveInfo::Canonical(rate, data_size);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray bytes(reinterpret_cast<const char*>(info.bytes.data()), info.bytes.size());
  bytes.append(QByteArray(data_size, '\0'));
  // QFile buffers what it is given, so the flush is needed for a failed write to show up in the
  // result.
  return file.write(bytes) == bytes.size() && file.flush();
}

// Creates an empty file, or empties an existing one. The owner's execute bit is added to the
// permissions the file already has.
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

// Each folder path ends in a slash so that file names can be appended directly. After the first
// failure the && chains skip all further file work, and the result is false.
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
  ok = ok && WriteWave(s.album + "01 夜明け.wav", 48000) &&
       WriteWave(s.album + "02 朝霧.wav", 44100) && WriteWave(s.album + "03 陽だまり.wav", 48000);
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

// Pending events are handled first, so that layout and updates still queued from the preceding
// steps are in the picture.
bool Save(QWidget* widget, const QString& path) {
  QApplication::processEvents();
  const bool ok = widget->grab().save(path, "PNG");
  if (!ok)
    std::fprintf(stderr, "brisalto-gui: cannot write %s\n", QFile::encodeName(path).constData());
  return ok;
}

// Uses show() rather than exec(), which would block until somebody closed the dialog.
bool ShootDialog(BrowserDialog& dialog, const QString& path) {
  dialog.show();
  const bool ok = Save(&dialog, path);
  dialog.close();
  return ok;
}

}  // namespace

// The literal names repeat, in the same order, those passed to Save and ShootDialog in
// WriteScreenshots; a change to one list needs the same change in the other.
std::vector<std::string> ScreenshotNames() {
  std::vector<std::string> names = {"main_window.png",
                                    "main_window_file_list.png",
                                    "src_path_select_dialog.png",
                                    "dst_path_select_dialog.png",
                                    "smp_file_select_dialog.png",
                                    "player_select_dialog.png"};
  for (const std::string& name : DialogScreenshotNames()) names.push_back(name);
  return names;
}

int WriteScreenshots(const std::string& folder) {
  const QString out = QFile::decodeName(QByteArray::fromStdString(folder));
  // Declared before the session and the windows, so it is destroyed after them; its destructor
  // deletes the sample files.
  QTemporaryDir temp;
  if (!temp.isValid() || !QDir().mkpath(out)) return 1;
  // Nothing of the user's program folder is read or written.
  qputenv("BRISALTO_HOME", QFile::encodeName(temp.path() + "/home"));
  Samples s;
  if (!MakeSamples(temp.path(), s)) return 1;

  app::Session session;
  std::string error;
  if (!session.Start(&error)) {
    std::fprintf(stderr, "brisalto-gui: %s\n", error.c_str());
    return 1;
  }
  // The frame needs the prompter in its constructor, so the prompter starts without an owner and
  // gets the frame afterwards.
  QtPrompter prompter;
  MyFrameWindow frame(session, prompter);
  prompter.SetOwner(&frame);
  frame.show();
  MyDialog* dialog = frame.dialog();
  // Three drops for three entries: a whole folder, two loose files, and a second folder.
  dialog->Drop({Local(s.album)});
  dialog->Drop({Local(s.singles + "風の街.wav"), Local(s.singles + "Blue Hour.WAV")});
  dialog->Drop({Local(s.live)});
  FindControl<QAbstractButton>(dialog, 105)->click();  // the live entry opens a title
  bool ok = Save(&frame, out + "/main_window.png");

  // The file list active, two tracks of the first entry selected.
  auto* folders = FindControl<QListWidget>(dialog, 114);
  auto* files = FindControl<QListWidget>(dialog, 108);
  // The first entry is the album with three tracks. It must be current before the rows are picked,
  // because item(2) is null in a list of fewer than three rows.
  folders->setCurrentRow(0);
  files->setFocus();
  files->item(0)->setSelected(true);
  files->item(2)->setSelected(true);
  // The new shot stands to the left of && so that it is taken even when an earlier one failed.
  ok = Save(&frame, out + "/main_window_file_list.png") && ok;

  const std::string program_folder = session.program_folder();
  {
    app::TrackLists& lists = dialog->lists();
    // Each browser dialog lives in its own block and is destroyed before the next one opens.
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
  frame.hide();
  return ok ? 0 : 1;
}

}  // namespace brisalto::ui
