#include "ui/application.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include "ui/frame_window.h"
#include "ui/logo_dialog.h"
#include "ui/main_dialog.h"
#include "ui/stop_signals.h"

namespace brisalto::ui {

TMyApp::TMyApp(text::Language lang)
    : language_(lang), prompter_(lang), quit_([] { QCoreApplication::exit(0); }) {
  // Before the start-up, whose own messages (a program folder that cannot be made, a
  // schedule file refused) are worded in it.
  session_.set_language(lang);
  connect(qApp, &QCoreApplication::aboutToQuit, this, &TMyApp::WriteSettingsOnce);
#if QT_CONFIG(sessionmanager)
  connect(qApp, &QGuiApplication::commitDataRequest, this, &TMyApp::CommitData,
          Qt::DirectConnection);
#endif
}

TMyApp::~TMyApp() = default;

bool TMyApp::Start(std::string* error, bool show_logo) {
  if (!session_.Start(error)) return false;
  if (show_logo) {
    LogoDialog logo(ProgramLogo(session_.io(), session_.program_folder()));
    logo.exec();
  }
  frame_ = std::make_unique<MyFrameWindow>(session_, prompter_);
  prompter_.SetOwner(frame_.get());
  return true;
}

void TMyApp::Open(const std::vector<std::string>& paths) {
  pending_.insert(pending_.end(), paths.begin(), paths.end());
  // Once the window is there, so that a message about them has it as its owner.
  if (!frame_ || !frame_->isVisible() || pending_.empty()) return;
  const std::vector<std::string> items = std::move(pending_);
  pending_.clear();
  frame_->dialog()->Drop(items);
}

int TMyApp::Run() {
  frame_->show();
  Open({});
  // A stop signal before the loop runs ends it at once.
  if (stop_signal_ == 0) QApplication::exec();
  return stop_signal_ ? 128 + stop_signal_ : 0;
}

void TMyApp::CatchStopSignals() {
  if (stop_signals_) return;
  stop_signals_ = std::make_unique<StopSignals>();
  connect(stop_signals_.get(), &StopSignals::Arrived, this, &TMyApp::OnStopSignal);
}

void TMyApp::OnStopSignal(int signal) {
  // Read by the running job at its next pump; it stops, cleans up and returns.
  session_.RequestCancel();
  if (stop_signal_ != 0) return;
  stop_signal_ = signal;
  prompter_.SetUnattended();
  QuitOnceIdle();
}

void TMyApp::QuitOnceIdle() {
  if (quitting_) return;
  if (session_.busy()) {
    // The job returns from inside this loop's pumping; look again shortly.
    QTimer::singleShot(20, this, &TMyApp::QuitOnceIdle);
    return;
  }
  quitting_ = true;
  // Without the window's exit question: nobody may be there to answer it.
  quit_();
}

void TMyApp::WriteSettingsOnce() {
  if (settings_written_) return;
  settings_written_ = true;
  // A file that cannot be written is not reported: this run's settings are lost.
  session_.SaveSettings();
}

void TMyApp::CommitData(QSessionManager& manager) {
#if QT_CONFIG(sessionmanager)
  // The desktop session is ending: the window's own exit confirmation where the session
  // manager lets the program ask; a running build or extraction holds the end up.
  if (frame_ && session_.busy()) {
    manager.cancel();
    return;
  }
  if (frame_ && !session_.project().entries.empty() && manager.allowsInteraction()) {
    const bool yes = frame_->dialog()->CanClose();
    manager.release();
    if (!yes) {
      manager.cancel();
      return;
    }
  }
  WriteSettingsOnce();
#else
  (void)manager;
#endif
}

}  // namespace brisalto::ui
