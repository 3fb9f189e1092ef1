// The application object `TMyApp`: builds the main window in the start-up order (program
// folder, schedule, defaults, settings file, conversion tables, then the main dialog and
// its frame) and writes the settings file once at the end: at a normal exit, or when the
// desktop session ends and asks the program to save its data. SIGTERM, SIGHUP and SIGINT
// cancel a running build or extraction as its Cancel button does, then end the program.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "ui/qt_prompter.h"
#include "ui/window_language.h"

class QSessionManager;

namespace brisalto::ui {

class MyFrameWindow;
class StopSignals;

class TMyApp : public QObject {
  Q_OBJECT

 public:
  // `lang`: the window's language, for its texts, its messages and the session's own.
  explicit TMyApp(text::Language lang);
  ~TMyApp() override;

  // Start-up; false with a reason when the program folder cannot be made. The logo is
  // shown for two seconds before the main window is made, unless `show_logo` is false.
  bool Start(std::string* error, bool show_logo = true);
  // Files and folders named on the command line, added as if dropped on the window (once
  // it is shown).
  void Open(const std::vector<std::string>& paths);
  // Shows the main window and runs the message loop until the user exits; 0, or 128 and
  // the number of the stop signal that ended it (as a shell reports one).
  int Run();
  // Takes SIGTERM, SIGHUP and SIGINT from now on: each cancels the running build or
  // extraction through the session's cancel flag (its temporary copies are removed, an
  // open track is closed with a true header) and the program ends once it has stopped.
  void CatchStopSignals();
  // What ends the message loop after a stop signal; the tests replace it.
  void SetQuit(std::function<void()> quit) { quit_ = std::move(quit); }
  int stop_signal() const { return stop_signal_; }

  app::Session& session() { return session_; }
  MyFrameWindow* frame() { return frame_.get(); }
  // The settings file, written only once however many ways the end is announced.
  void WriteSettingsOnce();

 private:
  void CommitData(QSessionManager& manager);
  void OnStopSignal(int signal);
  void QuitOnceIdle();

  WindowLanguage language_;
  app::Session session_;
  QtPrompter prompter_;
  std::unique_ptr<MyFrameWindow> frame_;
  bool settings_written_ = false;
  std::vector<std::string> pending_;  // named on the command line, before the window shows
  std::unique_ptr<StopSignals> stop_signals_;
  std::function<void()> quit_;
  int stop_signal_ = 0;
  bool quitting_ = false;
};

}  // namespace brisalto::ui
