#include "ui/progress_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>

#include "ui/look.h"
#include "ui_progress_dialog.h"

namespace brisalto::ui {

namespace {

// Template 4's client area, 120 × 30 dialog units, in pixels of the dialog font: a
// horizontal unit is a quarter of the average character width, a vertical one an
// eighth of the character height.
QSize TemplateClientSize(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int base_x = (letters / 26 + 1) / 2;
  const int base_y = fm.height();
  return {120 * base_x / 4, 30 * base_y / 8};
}

// The progress rectangle of a client area w × h: a sixteenth of the width in from left
// and right, a third of the height in from top and bottom.
QRect ProgressRect(int w, int h) {
  return QRect(QPoint(w / 16, h / 3), QPoint(w - w / 16, h - h / 3)).adjusted(0, 0, -1, -1);
}

// Where a window of `own` size goes to be centred on `parent`.
QPoint CentredOn(const QRect& parent, const QSize& own) {
  return {parent.x() + (parent.width() - own.width()) / 2,
          parent.y() + (parent.height() - own.height()) / 2};
}

}  // namespace

ProgressDialog::ProgressDialog(std::function<void()> on_close, QWidget* parent)
    : QDialog(parent), on_close_(std::move(on_close)) {
  Ui::ProgressDialog form;
  form.setupUi(this);
  // A caption and a close box, nothing else.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(false);
  PaintLightGrey(this, false);
  setFixedSize(TemplateClientSize(font()));
}

QRect ProgressDialog::BarRect() const { return ProgressRect(width(), height()); }

int ProgressDialog::Filled() const {
  const int inner = BarRect().width() - 2;
  if (full_ == 0 || inner <= 0) return 0;
  const uint64_t done = done_ < full_ ? done_ : full_;
  return static_cast<int>((done * static_cast<uint64_t>(inner) * 2 + full_) / (full_ * 2));
}

bool ProgressDialog::SetBar(uint64_t done, uint64_t full, platform::BarColor color) {
  done_ = done;
  full_ = full;
  const int filled = Filled();
  if (filled == filled_ && color == color_) return false;
  filled_ = filled;
  color_ = color;
  return true;
}

void ProgressDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  filled_ = Filled();
}

void ProgressDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect bar = BarRect();
  // The black frame, then the done part and the rest inside it.
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(bar.adjusted(0, 0, -1, -1));
  const QRect inner = bar.adjusted(1, 1, -1, -1);
  const QColor fill = color_ == platform::BarColor::Cyan ? QColor(0, 255, 255) : QColor(0, 0, 255);
  p.fillRect(QRect(inner.left(), inner.top(), filled_, inner.height()), fill);
  p.fillRect(QRect(inner.left() + filled_, inner.top(), inner.width() - filled_, inner.height()),
             Qt::white);
}

void ProgressDialog::CloseQuietly() {
  quiet_ = true;
  close();
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!quiet_ && on_close_) on_close_();
}

void ProgressDialog::reject() {
  // Escape closes the window as its close box does.
  close();
}

QtProgress::QtProgress(QWidget* owner, std::function<void()> cancel)
    : owner_(owner), cancel_(std::move(cancel)) {}

QtProgress::~QtProgress() { Close(); }

void QtProgress::Open(const std::string& caption) {
  Close();
  QWidget* parent = owner_ ? owner_->window() : nullptr;
  dialog_ = new ProgressDialog(cancel_, parent);
  dialog_->setWindowTitle(QString::fromStdString(caption));
  if (owner_) {
    const QRect around(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
    dialog_->move(CentredOn(around, dialog_->frameGeometry().size()));
  }
  dialog_->show();
  if (!cursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
  }
  last_pump_ = {};
  Pump();
}

void QtProgress::SetCaption(const std::string& caption) {
  if (dialog_) dialog_->setWindowTitle(QString::fromStdString(caption));
}

void QtProgress::Report(uint64_t done, uint64_t full, platform::BarColor color) {
  // A closed window takes no more paint.
  if (dialog_ && dialog_->isVisible() && dialog_->SetBar(done, full, color)) dialog_->update();
}

void QtProgress::Pump() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < interval_) return;
  last_pump_ = now;
  QApplication::processEvents(QEventLoop::AllEvents);
  if (hook_) hook_();
}

void QtProgress::Close() {
  if (dialog_) {
    dialog_->CloseQuietly();
    delete dialog_.data();
  }
  if (cursor_) {
    QApplication::restoreOverrideCursor();
    cursor_ = false;
  }
}

}  // namespace brisalto::ui
