#include "ui/progress_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>

#include "app/models/dialog_geometry.h"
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
  // Rounds the average letter width to the nearest pixel: 364 pixels for the 52 letters give (14 +
  // 1) / 2 = 7. With a height of 16 the client area becomes 120 * 7 / 4 = 210 by 30 * 16 / 8 = 60.
  const int base_x = (letters / 26 + 1) / 2;
  const int base_y = fm.height();
  return {120 * base_x / 4, 30 * base_y / 8};
}

QColor ToQColor(const app::Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QRect ToQRect(const app::Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void ZeroUpperHalves() { __builtin_ia32_vzeroupper(); }
#endif

// Qt's event processing (its drawing and the libraries under it) can return with the
// upper halves of the AVX registers in use. The build's conversion and multiplexing code
// is plain SSE, which then runs at a fraction of its speed until those halves are
// cleared: a 12-track album built from the window took 1.7 times the command line's
// time. Clearing them after each pump costs one instruction.
void ClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) ZeroUpperHalves();
#endif
}

}  // namespace

ProgressDialog::ProgressDialog(std::function<void()> on_close, QWidget* parent)
    : QDialog(parent), on_close_(std::move(on_close)) {
  Ui::ProgressDialog form;
  form.setupUi(this);
  // A caption and a close box, nothing else.
  MakeFixedDialog(this);
  setModal(false);
  PaintLightGrey(this, false);
  FitTitle();
}

void ProgressDialog::FitTitle() {
  // The template's size, wider where the caption the opener sets needs it; the bar
  // follows the width.
  const QSize client = TemplateClientSize(font());
  setFixedSize(std::max(client.width(), TitleBarWidth(this, 1)), client.height());
}

void ProgressDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange) FitTitle();
}

QRect ProgressDialog::BarRect() const { return ToQRect(app::ProgressRect(width(), height())); }

// The two pixels taken off are the frame's left and right edges; the maximum keeps a tiny window
// from giving a negative width.
int ProgressDialog::Filled() const {
  return app::FilledWidth(std::max(BarRect().width() - 2, 0), done_, full_);
}

// Returns true only when the bar would look different, so reports that move it by less than a
// pixel cost no repaint. The counts are stored in either case, because paintEvent() works from
// them.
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
  // The same counts fill another number of pixels at a new size; an outdated value would mislead
  // the comparison in SetBar().
  filled_ = Filled();
}

void ProgressDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const app::ProgressBar bar = app::ProgressBarGeometry(width(), height(), done_, full_, color_);
  // The black frame along the inside of the progress rectangle, then the done part and
  // the rest within it.
  p.setPen(ToQColor(bar.frame_colour));
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, hence
  // the -1.
  p.drawRect(ToQRect(bar.frame).adjusted(0, 0, -1, -1));
  p.fillRect(ToQRect(bar.filled), ToQColor(bar.fill_colour));
  p.fillRect(ToQRect(bar.empty), ToQColor(bar.empty_colour));
}

// The flag has to be set before close(), or closeEvent() would take the program's own closing for
// a cancel.
void ProgressDialog::CloseQuietly() {
  quiet_ = true;
  close();
}

// QDialog's own handler is not called: it would call reject(), which here leads back to close().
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
  // Placed before it shows and once more after, when the window frame's size is known.
  Centre();
  dialog_->show();
  Centre();
  if (!cursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
  }
  last_pump_ = {};
  Pump();
}

void QtProgress::Centre() {
  if (!owner_ || !dialog_) return;
  const QPoint origin = owner_->mapToGlobal(QPoint(0, 0));
  const QSize own = dialog_->frameGeometry().size();
  const app::Rect at = app::CentreOnParent(
      app::Rect::FromSize(origin.x(), origin.y(), owner_->width(), owner_->height()), own.width(),
      own.height());
  dialog_->move(at.left, at.top);
}

void QtProgress::SetCaption(const std::string& caption) {
  if (!dialog_) return;
  dialog_->setWindowTitle(QString::fromStdString(caption));
  // The width follows the caption: centred again on the main dialog.
  Centre();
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
  ClearUpperVectorState();
}

// May be called repeatedly, as Open() and the destructor do: without a window or a wait cursor
// there is nothing to undo.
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
