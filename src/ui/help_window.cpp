#include "ui/help_window.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>

#include "app/bundled_file.h"
#include "platform/fs.h"
#include "text/messages.h"
#include "ui/look.h"
#include "ui_help_window.h"

namespace brisalto::ui {

namespace {

// The part of the document in English begins at this anchor.
constexpr char kEnglishAnchor[] = "english";

QString LocalPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// Qt's rich text knows no figure elements and would run a picture and its caption into
// the text around them: each becomes a block of its own.
QByteArray BlockFigures(QByteArray html) {
  html.replace("<figure", "<div class=\"figure\"");
  html.replace("</figure>", "</div>");
  html.replace("<figcaption", "<div class=\"figcaption\"");
  html.replace("</figcaption>", "</div>");
  return html;
}

}  // namespace

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  QVariant found = QTextBrowser::loadResource(type, name);
  const bool missing = !found.isValid() ||
                       (found.typeId() == QMetaType::QByteArray && found.toByteArray().isEmpty());
  if (missing && name.isLocalFile() && !folder_.empty()) {
    // Not beside the document: the same file of the program's own copy.
    const std::string path = QFile::encodeName(name.toLocalFile()).toStdString();
    if (path.compare(0, folder_.size(), folder_) == 0) {
      const std::span<const uint8_t> bytes = app::FindBundledFile(path.substr(folder_.size()));
      if (!bytes.empty()) {
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size()));
        found = type == QTextDocument::ImageResource ? QVariant(QImage::fromData(data))
                                                     : QVariant(data);
      }
    }
  }
  if (type == QTextDocument::HtmlResource && found.typeId() == QMetaType::QByteArray)
    return BlockFigures(found.toByteArray());
  return found;
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  Ui::HelpWindow form;
  form.setupUi(this);
  browser_ = form.help_text;
  setWindowIcon(AppIcon());
  connect(form.open_in_browser, &QAbstractButton::clicked, this, &HelpWindow::OpenInBrowser);
  connect(form.close_help, &QAbstractButton::clicked, this, &QWidget::close);
}

void HelpWindow::Open(const std::string& document, text::Language language) {
  document_ = document;
  browser_->SetFolder(platform::DirName(document));
  browser_->clearHistory();
  browser_->setSource(QUrl::fromLocalFile(LocalPath(document)));
  // The document's own title in Japanese; in English the same words in English.
  setWindowTitle(QString::fromUtf8(text::Text(text::Msg::HelpWindowTitle, language)));
  if (!isVisible()) {
    // A good part of the screen the main window is on, and all of it on a small one.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(980, area.width() * 9 / 10), std::min(760, area.height() * 9 / 10));
    move(area.x() + (area.width() - frameGeometry().width()) / 2,
         area.y() + (area.height() - frameGeometry().height()) / 2);
  }
  show();
  if (language == text::Language::English)
    browser_->scrollToAnchor(QString::fromLatin1(kEnglishAnchor));
  else
    browser_->verticalScrollBar()->setValue(0);
  raise();
  activateWindow();
}

void HelpWindow::OpenInBrowser() {
  if (!document_.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(LocalPath(document_)));
}

}  // namespace brisalto::ui
