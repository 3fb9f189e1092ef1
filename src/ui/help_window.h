// The help window: the help document README.HTM of the program folder, drawn by the
// program itself (QTextBrowser) with its pictures, offline, opened at the part in the
// window's language; a button opens the same file in the desktop's browser. It is a
// window of its own, not modal, so it can be read beside a running build.
#pragma once

#include <QTextBrowser>
#include <QWidget>
#include <string>

#include "text/language.h"

namespace brisalto::ui {

// A QTextBrowser that takes a picture or page it cannot read beside the document from
// the copy of the help files the program carries.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HelpBrowser(QWidget* parent = nullptr) : QTextBrowser(parent) {}

  // The folder the document's relative links start from, ending with "/".
  void SetFolder(const std::string& folder) { folder_ = folder; }
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  std::string folder_;
};

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // `owner`: the main window, which the help window stays with.
  explicit HelpWindow(QWidget* owner);

  // Shows `document` (a full path; its pictures are found beside it, or in the copy the
  // program carries when a file is missing there) at the part in `language`, and brings
  // the window to the front.
  void Open(const std::string& document, text::Language language);

  HelpBrowser* browser() { return browser_; }
  // The desktop's browser on the document (the button "ﾌﾞﾗｳｻﾞで開く(&B)").
  void OpenInBrowser();

 private:
  HelpBrowser* browser_;
  std::string document_;
};

}  // namespace brisalto::ui
