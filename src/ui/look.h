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

// The window type and buttons of a fixed-size dialog: a caption with the system menu and
// the close box, no minimise or maximise box (the window manager draws none and offers
// no full screen). Also makes the dialog at least as wide as its caption needs, now and
// whenever the caption or the font changes: a window manager cuts a title that is wider
// than the window less its buttons.
void MakeFixedDialog(QWidget* dialog);
// The window flags of a fixed dialog alone: a caption and the close box, no minimise or
// maximise box (message boxes, whose layout is their own, take only these).
void SetFixedDialogFlags(QWidget* dialog);

// Takes back a maximised or full-screen state that a window manager sets on a window of
// fixed size (MakeFixedDialog does this too).
void KeepNormalState(QWidget* window);

// Moves a window whose frame reaches beyond its screen's available area (the desktop's
// panels left out) back inside it; one larger than the area keeps its top-left corner in.
// Fixed dialogs (MakeFixedDialog) do this each time they are shown.
void KeepOnScreen(QWidget* window);

// The width a window needs for its caption: the text in the bold title-bar font and room
// for the icon, `buttons` title-bar buttons and the frame.
int TitleBarWidth(const QWidget* window, int buttons);

// Background, static texts and buttons light grey (192, 192, 192) with black text; the
// main dialog's list boxes too when `grey_lists`.
void PaintLightGrey(QWidget* dialog, bool grey_lists);

}  // namespace brisalto::ui
