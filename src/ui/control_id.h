// Controls are addressed by the numeric ids of their dialog templates: each control of a
// .ui file under src/resources/ is named "id" followed by its id ("id101"), each menu
// item likewise after its command id ("id1050").
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

namespace brisalto::ui {

// The object name of control `id`.
inline QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

// Control `id` of `dialog` (any widget, action or layout below it), or nullptr when the
// dialog has no such control of kind T.
template <class T>
T* FindControl(QWidget* dialog, int id) {
  return dialog ? dialog->findChild<T*>(ControlName(id)) : nullptr;
}

}  // namespace brisalto::ui
