#pragma once
// The snapshot as the main view reaches it: the snapshot menu and its two
// commands, and the defog command, over the snapshot controller, with the
// view's pause, its full screen, printing and the defog dialog behind it.
#include <QPoint>
#include <cstdint>
#include <functional>

#include "app/snapshot/snapshot_controller.h"
#include "app/view/view_routes.h"

class DefogDlg;

class ViewSnapshot final : public IViewSnapshot, private ISnapshotHost {
 public:
  // view: owner of the menu and of the dialogs; pause: the view's pause
  // (player and buttons); leaveFullScreen: leaves full screen when a channel
  // is in it.
  ViewSnapshot(QWidget* view, IPlayer& player, std::function<void()> pause,
               std::function<void()> leaveFullScreen, DefogDlg& defog, Dialogs& dialogs,
               std::uint16_t language);

  // IViewSnapshot. The menu opens only while a recording is open.
  void ShowSnapshotMenu(QPoint globalPos) override;
  void SaveSnapshot() override { controller.SaveSnapshot(); }
  void PrintSnapshot() override { controller.PrintSnapshot(); }
  void OpenDefog() override { controller.OpenDefog(); }

  SnapshotController& Controller() { return controller; }

 private:
  // ISnapshotHost
  void Pause() override { pause(); }
  void LeaveFullScreen() override { leaveFullScreen(); }
  void PrintPicture(const QImage& picture) override;
  void ShowDefog(const QImage& picture) override;

  QWidget* const view;
  const std::uint16_t language;
  std::function<void()> pause;
  std::function<void()> leaveFullScreen;
  DefogDlg& defog;
  SnapshotController controller;
};
