// Who a press belongs to, on the real view and its panels, offscreen: a drag
// that starts on a slider or a button stays with that control and leaves its
// window where it was; only the frame pieces' own free area moves the frame.
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "app/view/view_ids.h"
#include "imagetools/defog_dlg.h"
#include "real_view_fixture.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"

namespace {

const QPoint kDrag(200, 0);

class ControlPressTest : public RealViewTest {
 protected:
  // Presses the left button at `at` in `widget`, moves the pointer by `by`
  // (screen pixels) in ten steps while the button is held, runs `held`, then
  // lets go. Every event goes to the pressed widget, as under a mouse grab.
  static void Drag(QWidget& widget, QPoint at, QPoint by, const std::function<void()>& held = {}) {
    const QPoint start = widget.mapToGlobal(at);
    QTest::mousePress(&widget, Qt::LeftButton, {}, at);
    for (int step = 1; step <= 10; ++step)
      QTest::mouseMove(&widget, widget.mapFromGlobal(start + by * step / 10));
    if (held) held();
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, widget.mapFromGlobal(start + by));
    QApplication::processEvents();
  }

  // A point of a frame piece that no control covers and that is no grip edge.
  static QPoint FreePoint(CStaticEx& piece) {
    for (int y = 0; y < piece.height(); ++y)
      for (int x = 0; x < piece.width(); ++x)
        if (!piece.childAt(x, y) && piece.HitTest({x, y}) == HTCLIENT) return {x, y};
    ADD_FAILURE() << "no free point on " << piece.objectName().toStdString();
    return {};
  }
};

TEST_F(ControlPressTest, ADraggedSliderMovesItsThumbAndLeavesItsWindowWhereItWas) {
  struct Case {
    const char* name;
    std::function<CSliderCtrlEx&(CChildView&)> slider;
  };
  const Case cases[] = {
      {"progress", [](CChildView& v) -> CSliderCtrlEx& { return v.Slider(kSliderProgress); }},
      {"volume", [](CChildView& v) -> CSliderCtrlEx& { return v.Slider(kSliderVolume); }},
      {"rate", [](CChildView& v) -> CSliderCtrlEx& { return v.Slider(kSliderRate); }},
      {"panel progress", [](CChildView& v) -> CSliderCtrlEx& { return v.ControlPanel().ProgressSlider(); }},
      {"panel volume", [](CChildView& v) -> CSliderCtrlEx& { return v.ControlPanel().VolumeSlider(); }},
      {"panel rate", [](CChildView& v) -> CSliderCtrlEx& { return v.ControlPanel().RateSlider(); }},
      {"defog strength", [](CChildView& v) -> CSliderCtrlEx& { return *v.DefogDialog()->StrengthSlider(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSliderCtrlEx& slider = c.slider(*view);
    QWidget* window = slider.window();
    window->show();
    QApplication::processEvents();
    // From the track's start, so that the thumb has room to go right.
    slider.SetPos(0);
    const QPoint windowAt = window->frameGeometry().topLeft();
    const QPoint frameAt = frame.frameGeometry().topLeft();
    int whileHeld = -1;
    Drag(slider, slider.ThumbRect().center(), kDrag, [&] { whileHeld = slider.GetPos(); });
    EXPECT_GT(whileHeld, 0) << "the thumb followed the pointer";
    EXPECT_EQ(window->frameGeometry().topLeft(), windowAt);
    EXPECT_EQ(frame.frameGeometry().topLeft(), frameAt);
    if (window != &frame) window->hide();
  }
}

TEST_F(ControlPressTest, APressDraggedOffAButtonNeitherMovesTheFrameNorClicks) {
  CButtonEx& stop = view->Button(kBtnStop);
  CButtonEx& minimise = view->Button(kBtnMinimise);
  for (CButtonEx* button : {&stop, &minimise}) {
    SCOPED_TRACE(button->ControlId());
    const QPoint frameAt = frame.frameGeometry().topLeft();
    Drag(*button, button->rect().center(), kDrag);
    EXPECT_EQ(frame.frameGeometry().topLeft(), frameAt);
    // A release off the button is no click.
    EXPECT_FALSE(frame.isMinimized());
  }
}

TEST_F(ControlPressTest, TheFramePiecesFreeAreaMovesTheFrameByTheDrag) {
  for (ViewLabel piece : {kLblTitleBar, kLblBottomBar}) {
    SCOPED_TRACE(piece);
    CStaticEx& label = view->Label(piece);
    const QPoint frameAt = frame.frameGeometry().topLeft();
    Drag(label, FreePoint(label), kDrag);
    EXPECT_EQ(frame.frameGeometry().topLeft(), frameAt + kDrag);
    // The docked list panel follows.
    EXPECT_EQ(view->ListPanel().x(), frame.x());
  }
}

}  // namespace
