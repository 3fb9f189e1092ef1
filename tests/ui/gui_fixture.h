// What the GUI tests share: a started session in a temporary program folder, the main
// window over it with a scripted prompter, and the gestures a user makes, addressed by
// control id.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/session.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "ui/control_id.h"
#include "ui/frame_window.h"
#include "ui/main_dialog.h"

// Failures print the texts, not their UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace brisalto::ui::testing {

using brisalto::testing::TempDir;

// The lines a list shows.
QStringList Lines(const QListWidget* list);
// The row showing `text`, or -1.
int RowOf(const QListWidget* list, const QString& text);
// A mouse click on a line, as the user makes it (the list takes the focus).
void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A mouse click on control `id` of `dialog`.
void ClickControl(QWidget* dialog, int id);
// A drag of local files and folders over `target` and the drop; true when the drag was
// accepted on entering.
bool DragAndDrop(QWidget* target, const std::vector<std::string>& paths);
// A short 16-bit stereo WAVE file.
void WriteWave(const std::string& path, uint32_t rate = 48000);
// Lets queued work run (a browser's move after a click).
void Settle();

// Runs `drive` on the modal dialog of class D that `open` brings up, from inside the
// dialog's own loop; a dialog still open afterwards is cancelled. False when no such
// dialog came up.
template <class D>
bool WithModal(const std::function<void()>& open, const std::function<void(D*)>& drive) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    D* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ran = true;
    drive(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  open();
  // A dialog that never opened leaves the timer waiting; let it pass.
  QApplication::processEvents();
  return ran;
}

// Stands in for the desktop's handler of a URL scheme (QDesktopServices::setUrlHandler
// with the slot "Open"): records the URLs instead of starting a program.
class UrlSink : public QObject {
  Q_OBJECT
 public:
  explicit UrlSink(QStringList* urls) : urls_(urls) {}
 public Q_SLOTS:
  void Open(const QUrl& url) { *urls_ << url.toString(); }

 private:
  QStringList* urls_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class T>
  T* Control(int id) {
    T* control = FindControl<T>(frame_->dialog(), id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
  }
  QListWidget* folder_list() { return Control<QListWidget>(114); }
  QListWidget* file_list() { return Control<QListWidget>(108); }
  QString Caption(int id);
  bool Enabled(int id);
  // temp_ + name, made with its parent folders.
  std::string Folder(const std::string& name);

  TempDir temp_;
  app::Session session_;
  platform::ScriptedPrompter prompter_;
  std::unique_ptr<MyFrameWindow> frame_;
};

}  // namespace brisalto::ui::testing
