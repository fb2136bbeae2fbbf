// The map panel with the shipped skin: its pieces and the map view for a
// size, a border drag and its least size, the frame's maximized state, the
// close command and the keys.
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/command_ids.h"
#include "platform/message_ids.h"
#include "recordings/map/map_bg_dlg.h"
#include "recordings/map/map_dlg.h"
#include "skin/archive_key.h"
#include "skin/controls/control_factory.h"
#include "skin/controls/static_ex.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"
#include "support/built_skin.h"
#include "support/message_recorder.h"
#include "support/test_paths.h"

namespace {


class MapPanelTest : public BuiltSkinTest {
 protected:
  void SetUp() override {
    frame.resize(800, 500);
    frame.show();
    panel = std::make_unique<MapBGDlg>(&viewWidget);
    panel->Build(view.Handle(), *storage, kLangEnglish);
    panel->show();
  }

  MapPanelSkin Skin() const {
    return {ComponentRect(*storage, skin_component::kMapPanel),
            ComponentRect(*storage, skin_component::kMapTitleBar),
            ComponentRect(*storage, skin_component::kMapClose,
                          ComponentRect(*storage, skin_component::kMapTitleBar).topLeft()),
            ComponentRect(*storage, skin_component::kMapLeftBorder),
            ComponentRect(*storage, skin_component::kMapRightBorder),
            ComponentRect(*storage, skin_component::kMapBottomBorder),
            ComponentRect(*storage, skin_component::kMapBrowser)};
  }

  // A drag of border `edge` to the screen point `to`, as the border label
  // reports it to the panel.
  void DragBorder(int edge, QPoint to) {
    QCursor::setPos(to);
    SendMessage(panel->Handle(), WM_MOUSEMOVE, LabelMouseWParam(true, edge), 0);
    SendMessage(panel->Handle(), WM_LBUTTONUP, LabelMouseWParam(false, edge), 0);
  }

  QWidget frame;
  QWidget viewWidget{&frame};
  MessageRecorder view;
  std::unique_ptr<MapBGDlg> panel;
};

TEST_F(MapPanelTest, PiecesAndTheMapFollowTheSize) {
  const MapPanelSkin skin = Skin();
  ASSERT_FALSE(skin.panel.isEmpty());
  EXPECT_EQ(panel->size(), skin.panel.size());
  ASSERT_NE(panel->MapView(), nullptr);
  // The second size is larger in both directions, which shows pieces that fail to move or stretch.
  for (QSize size : {skin.panel.size(), skin.panel.size() + QSize(240, 130)}) {
    panel->resize(size);
    const MapPanelLayout l = LayoutMapPanel(skin, size.width(), size.height());
    EXPECT_EQ(panel->MapView()->geometry(), l.map);
    // Worked out from the skin without LayoutMapPanel, so a mistake shared by the panel and that
    // function still shows.
    EXPECT_EQ(panel->MapView()->width(), size.width() - skin.left.width() - skin.right.width());
    EXPECT_EQ(panel->MapView()->height(), size.height() - skin.title.height() - skin.bottom.height());
    EXPECT_EQ(panel->MapView()->pos(), skin.map.topLeft());
    EXPECT_EQ(panel->TitleBar().geometry(), l.title);
    EXPECT_EQ(panel->CloseButton().geometry(), l.close);
    EXPECT_EQ(panel->CloseButton().parentWidget(), &panel->TitleBar());
    // The map lies under the panel's other children.
    QWidget* lowest = nullptr;
    // Qt keeps child widgets in stacking order, lowest first, so the first widget found is the
    // bottom one; children that are not widgets are skipped.
    for (QObject* child : panel->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && !lowest) lowest = w;
    EXPECT_EQ(lowest, panel->MapView());
  }
}

TEST_F(MapPanelTest, BorderDragsKeepTheLeastSize) {
  const QSize least = Skin().panel.size();
  panel->setGeometry(QRect(QPoint(200, 300), least + QSize(100, 100)));
  const QRect start = panel->frameGeometry();
  // QRect::bottomRight() is the last pixel inside, one short of the edge. A 500 wide panel at x
  // 200 ends at 699; 51 more is 750, which makes the width 550, a growth of 50.
  DragBorder(HTBOTTOMRIGHT, start.bottomRight() + QPoint(51, 41));  // larger: as dragged
  EXPECT_EQ(panel->frameGeometry(), QRect(start.topLeft(), start.size() + QSize(50, 40)));
  EXPECT_EQ(panel->MapView()->width(), panel->width() - Skin().left.width() - Skin().right.width());

  const QRect before = panel->frameGeometry();
  // The drag alone would leave a width of 10. The y of 0 must have no effect, since only the right
  // edge is dragged.
  DragBorder(HTRIGHT, QPoint(before.left() + 10, 0));  // too narrow: the right edge moves out
  EXPECT_EQ(panel->frameGeometry(), QRect(before.topLeft(), QSize(least.width(), before.height())));

  const QRect wide = panel->frameGeometry();
  // The drag alone would leave a height of 6, from bottom - 5 to bottom + 1. The bottom edge has
  // to stay where it is while the top gives way.
  DragBorder(HTTOP, QPoint(0, wide.bottom() - 5));  // too low: the top moves up
  EXPECT_EQ(panel->frameGeometry(),
            QRect(QPoint(wide.left(), wide.bottom() + 1 - least.height()), QSize(wide.width(), least.height())));
}

TEST_F(MapPanelTest, AMaximizedFrameTakesTheResizeBordersAway) {
  EXPECT_NE(panel->TitleBar().dragType, 0u);
  frame.showMaximized();
  // Lays out by hand after the state change, so the check does not depend on the frame's change
  // reaching the panel by itself.
  panel->LayoutControls();
  EXPECT_EQ(panel->TitleBar().dragType, 0u);
  frame.showNormal();
  panel->LayoutControls();
  EXPECT_EQ(panel->TitleBar().dragType, std::uint32_t(kGripLeft | kGripRight | kGripTop));
}

TEST_F(MapPanelTest, CloseHidesAndKeysCloseNothing) {
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(&panel->CloseButton(), key);
    EXPECT_TRUE(panel->isVisible()) << key;
  }
  view.received.clear();
  QTest::keyClick(&panel->CloseButton(), Qt::Key_Space);  // consumed: no click on the close button
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(view.Count(WM_TOGGLE_PLAY), 1);
  SendMessage(panel->Handle(), WM_COMMAND, ID_MAP_CLOSE);
  EXPECT_FALSE(panel->isVisible());
}

}  // namespace
