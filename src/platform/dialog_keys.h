#pragma once
// Keys that a dialog window takes for itself: the ones that would close it or
// press its default button, and the window menu's close (Alt+F4). The panels
// swallow the first kind, so that they neither close nor open anything, and
// give the second to the main frame.
#include <QKeyEvent>

inline bool IsDialogKey(int key) {
  switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Cancel:
      return true;
    default:
      return false;
  }
}

inline bool IsCloseWindowKey(const QKeyEvent& key) {
  return key.key() == Qt::Key_F4 && (key.modifiers() & Qt::AltModifier);
}
