// The program's look: the Japanese UI font, the light grey the dialogs are painted in,
// and the application icon (drawn here, so no image file has to be found at run time).
#pragma once

#include <QIcon>
#include <QPalette>

class QApplication;
class QWidget;

namespace brisalto::ui {

// The UI font IPAGothic (through fontconfig; when it is missing, fontconfig's choice for
// Japanese), the Fusion style, the application icon.
void SetUpLook(QApplication& app);

// A disc with the program's mark, at the usual icon sizes.
QIcon AppIcon();

// Background, static texts and buttons light grey (192, 192, 192) with black text; the
// main dialog's list boxes too when `grey_lists`.
void PaintLightGrey(QWidget* dialog, bool grey_lists);

}  // namespace brisalto::ui
