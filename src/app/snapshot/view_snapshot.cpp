#include "app/snapshot/view_snapshot.h"

#include "app/snapshot/snapshot_menu.h"
#include "imagetools/defog_dlg.h"
#include "imagetools/print_bitmap.h"

ViewSnapshot::ViewSnapshot(QWidget* view, IPlayer& player, std::function<void()> pause,
                           std::function<void()> leaveFullScreen, DefogDlg& defog, Dialogs& dialogs,
                           std::uint16_t language)
    : view(view),
      language(language),
      pause(std::move(pause)),
      leaveFullScreen(std::move(leaveFullScreen)),
      defog(defog),
      controller(player, *this, dialogs, view, language) {}

void ViewSnapshot::ShowSnapshotMenu(QPoint globalPos) {
  if (!controller.CanShowMenu()) return;
  // A dismissed menu gives 0, which is neither snapshot command.
  controller.OnCommand(RunSnapshotMenu(view, globalPos, language));
}

void ViewSnapshot::PrintPicture(const QImage& picture) { PrintBitmap(view, picture, language); }

void ViewSnapshot::ShowDefog(const QImage& picture) {
  defog.SetImage(picture);
  defog.ShowOnTop();
}
