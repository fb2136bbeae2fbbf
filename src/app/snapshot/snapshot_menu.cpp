#include "app/snapshot/snapshot_menu.h"

#include <QAction>
#include <QMenu>
#include <memory>

#include "app/snapshot/snapshot_controller.h"
#include "skin/local_strings.h"

namespace {
constexpr int kSaveString = 179;
constexpr int kPrintString = 180;
}  // namespace

QMenu* BuildSnapshotMenu(QWidget* parent, std::uint16_t language) {
  auto* menu = new QMenu(parent);
  menu->addAction(LoadLocalString(kSaveString, language))->setData(ID_SAVE_SNAPSHOT);
  menu->addAction(LoadLocalString(kPrintString, language))->setData(ID_PRINT_SNAPSHOT);
  return menu;
}

int RunSnapshotMenu(QWidget* parent, const QPoint& globalPos, std::uint16_t language) {
  // The menu owns the chosen action, so it has to live until the id is read.
  std::unique_ptr<QMenu> menu(BuildSnapshotMenu(parent, language));
  const QAction* chosen = menu->exec(globalPos);
  return chosen ? chosen->data().toInt() : 0;
}
