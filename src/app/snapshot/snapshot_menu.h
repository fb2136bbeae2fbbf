#pragma once
// The snapshot menu of the bar's and the control panel's snapshot buttons:
// save (string 179) and print (string 180).
#include <QPoint>
#include <cstdint>

class QMenu;
class QWidget;

// The menu's two items; each action's data is its command id.
QMenu* BuildSnapshotMenu(QWidget* parent, std::uint16_t language);
// Shows the menu at the screen point and waits for the choice: the command
// id of the chosen item, 0 when the menu was dismissed.
int RunSnapshotMenu(QWidget* parent, const QPoint& globalPos, std::uint16_t language);
