/*
 * Drives widgets with synthesized mouse and drag events, reads lists back as text, and builds the
 * window under test. Most helpers need only a widget, while the fixture's methods go through the
 * window and temporary folder it owns. SetUp starts the session before it builds the window over
 * it, and TearDown empties the project before destroying that window.
 */
#include "ui/gui_fixture.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <filesystem>

#include "ui/main_dialog.h"

namespace brisalto::ui::testing {

QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

int RowOf(const QListWidget* list, const QString& text) { return Lines(list).indexOf(text); }

void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers) {
  // RowOf's -1 for a missing text is caught here; the assertion leaves only this helper, and the
  // test goes on.
  ASSERT_GE(row, 0);
  ASSERT_LT(row, list->count());
  // An item scrolled out of view has its rectangle outside the viewport, where the click would
  // miss it.
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                    list->visualItemRect(list->item(row)).center());
}

void ClickControl(QWidget* dialog, int id) {
  auto* button = FindControl<QAbstractButton>(dialog, id);
  ASSERT_NE(button, nullptr) << "control " << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

bool DragAndDrop(QWidget* target, const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths)
    urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Starts as refused, so the result is true only if a handler accepts the drag.
  enter.ignore();
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return enter.isAccepted();
}

void WriteWave(const std::string& path, uint32_t rate) {
  // A fiftieth of a second of silence: at 48000 Hz, 960 frames or 1920 samples.
  brisalto::testing::WriteBytes(
      path, brisalto::testing::MakeWave(rate, 2, 16, std::vector<int16_t>(rate / 50 * 2, 0)));
}

void Settle() {
  // Handlers may queue further events, hence several passes.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void MainWindowTest::SetUp() {
  ::setenv("BRISALTO_HOME", (temp_.path() + "home").c_str(), 1);
  std::string error;
  ASSERT_TRUE(session_.Start(&error)) << error;
  frame_ = std::make_unique<MyFrameWindow>(session_, prompter_);
  frame_->show();
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
}

void MainWindowTest::TearDown() {
  // Whatever the test left, the window goes without asking.
  session_.project().entries.clear();
  frame_.reset();
  ::unsetenv("BRISALTO_HOME");
}

QString MainWindowTest::Caption(int id) { return Control<QLabel>(id)->text(); }

bool MainWindowTest::Enabled(int id) { return Control<QWidget>(id)->isEnabled(); }

std::string MainWindowTest::Folder(const std::string& name) {
  std::filesystem::create_directories(temp_.path() + name);
  return temp_.path() + name + "/";
}

}  // namespace brisalto::ui::testing
