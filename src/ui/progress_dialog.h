// The progress window `ProgressDialog` (template 4) and the window's `Progress`: the
// build and the extraction run on the user-interface thread, draw their bar into the
// window and let waiting events through between blocks; closing the window is how the
// user cancels.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/progress.h"

namespace brisalto::ui {

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  // `on_close` runs when the user closes the window (its close box, Alt+F4, Escape).
  ProgressDialog(std::function<void()> on_close, QWidget* parent);

  // The bar to draw; true when the drawn picture changes (filled width or colour), so
  // that only then a repaint is asked for.
  bool SetBar(uint64_t done, uint64_t full, platform::BarColor color);
  // The progress rectangle in the client area and the filled width inside its frame.
  QRect BarRect() const;
  int FilledWidth() const { return filled_; }
  platform::BarColor color() const { return color_; }

  // Closed by the opener at the end of the run: no cancel.
  void CloseQuietly();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int Filled() const;
  void FitTitle();

  std::function<void()> on_close_;
  uint64_t done_ = 0, full_ = 0;
  platform::BarColor color_ = platform::BarColor::Blue;
  int filled_ = 0;
  bool quiet_ = false;
};

// The window's Progress: Open shows a ProgressDialog centred on `owner` with the wait
// cursor; Report only repaints when the bar's drawn width changes; Pump lets waiting
// events through at most once per pump interval, so a build pays next to nothing for
// its window.
class QtProgress : public platform::Progress {
 public:
  // `cancel` is what closing the window does (the session's RequestCancel).
  QtProgress(QWidget* owner, std::function<void()> cancel);
  ~QtProgress() override;

  void Open(const std::string& caption) override;
  void SetCaption(const std::string& caption) override;
  void Report(uint64_t done, uint64_t full, platform::BarColor color) override;
  void Pump() override;
  void Close() override;

  // The open window, or nullptr.
  ProgressDialog* dialog() const { return dialog_.data(); }
  // Tests pump at every block, to act at a chosen point of the run.
  void SetPumpInterval(std::chrono::milliseconds interval) { interval_ = interval; }
  // Called after each pump that let events through (tests and screenshots).
  void SetPumpHook(std::function<void()> hook) { hook_ = std::move(hook); }

 private:
  void Centre();

  QPointer<QWidget> owner_;
  std::function<void()> cancel_;
  QPointer<ProgressDialog> dialog_;
  std::chrono::milliseconds interval_{40};
  std::chrono::steady_clock::time_point last_pump_{};
  std::function<void()> hook_;
  bool cursor_ = false;
};

}  // namespace brisalto::ui
