#include <gtest/gtest.h>

#include "recordings/docking/docking_geometry.h"

namespace {

const QRect kFrame(100, 50, 800, 600);  // right 900, bottom 650
constexpr int kBaseWidth = 800;
const DockPlacement kListPlace{kDockBottom, kAlignLeft};
const DockPlacement kMapPlace{kDockBottom, kAlignRight};

TEST(DockingGeometry, PlaceBehindHidesThePanelUnderTheFramesLowerPart) {
  EXPECT_EQ(PlaceBehindRect(kFrame, {300, 200}, kListPlace), QRect(100, 450, 300, 200));
  EXPECT_EQ(PlaceBehindRect(kFrame, {300, 200}, kMapPlace), QRect(600, 450, 300, 200));
  EXPECT_EQ(PlaceBehindRect(kFrame, {301, 200}, {kDockBottom, kAlignCentre}), QRect(349, 450, 301, 200));
  EXPECT_EQ(PlaceBehindRect(kFrame, {300, 200}, {kDockRight, kAlignLeft}), QRect(900, 54, 300, 592));
}

TEST(DockingGeometry, SlideOutWithoutDelayShowsTheBottomPanelDirectlyUnderTheFrame) {
  const QRect behind = PlaceBehindRect(kFrame, {300, 200}, kMapPlace);
  EXPECT_EQ(SlideOutRect(kFrame, behind, kMapPlace), QRect(600, 650, 300, 200));
  // Side panels do not slide without a delay.
  EXPECT_EQ(SlideOutRect(kFrame, behind, {kDockRight, kAlignLeft}), behind);
}

TEST(DockingGeometry, DockedPanelsFollowTheFrame) {
  // The list panel keeps its distance to the frame's left edge.
  DockState list{true, false, -20};
  const QRect moved = kFrame.translated(100, 0);
  EXPECT_EQ(FollowFrameRect(moved, QRect(120, 650, 300, 200), kListPlace, list, kBaseWidth).panel,
            QRect(220, 650, 300, 200));
  // The map panel keeps its distance to the right edge when the frame widens.
  DockState map{true, false, -10};
  const QRect wider(100, 50, 1000, 600);
  const FollowResult follow = FollowFrameRect(wider, QRect(590, 650, 300, 200), kMapPlace, map, kBaseWidth);
  EXPECT_TRUE(follow.result);
  EXPECT_EQ(follow.panel, QRect(790, 650, 300, 200));
}

TEST(DockingGeometry, AnUndockedPanelDocksWhenTheFrameComesWithinReach) {
  struct Case {
    QRect panel;
    bool docks;
    QRect after;
    int offset;
  } cases[] = {
      {QRect(105, 657, 300, 200), true, QRect(100, 650, 300, 200), 0},   // left snaps to the frame's left
      {QRect(498, 643, 300, 200), true, QRect(500, 650, 300, 200), -400}, // half the skin width from the right
      {QRect(300, 660, 300, 200), true, QRect(300, 650, 300, 200), -200},
      {QRect(300, 661, 300, 200), false, QRect(300, 661, 300, 200), 0},
  };
  for (const Case& c : cases) {
    DockState state{false, false, 0};
    const FollowResult follow = FollowFrameRect(kFrame, c.panel, kListPlace, state, kBaseWidth);
    EXPECT_EQ(follow.result, c.docks) << c.panel.x();
    EXPECT_EQ(state.docked, c.docks);
    EXPECT_EQ(follow.panel, c.after);
    if (c.docks) {
      EXPECT_EQ(state.offset, c.offset) << c.panel.x();
    }
  }
  // Not while the user drags it.
  DockState dragging{false, true, 0};
  EXPECT_FALSE(FollowFrameRect(kFrame, QRect(105, 657, 300, 200), kListPlace, dragging, kBaseWidth).result);
}

TEST(DockingGeometry, DraggedPanelsSnapWithinTenPixels) {
  struct Case {
    QRect proposed;
    QPoint snapped;
  } cases[] = {
      {QRect(300, 657, 300, 200), {300, 650}},  // 7 below the bottom: onto it
      {QRect(300, 661, 300, 200), {300, 661}},  // 11 below: stays
      {QRect(300, 640, 300, 200), {300, 650}},  // 10 above, still within reach
      {QRect(108, 650, 300, 200), {100, 650}},  // left edge 8 right of the frame's left
      {QRect(91, 650, 300, 200), {100, 650}},
      {QRect(89, 650, 300, 200), {89, 650}},    // 11 left: stays
      {QRect(605, 650, 300, 200), {600, 650}},  // right edge near the frame's right
      {QRect(905, 300, 300, 200), {900, 300}},  // beside the frame: left onto its right
      {QRect(108, 900, 300, 200), {108, 900}},  // far below: no horizontal snap
      {QRect(504, 650, 300, 200), {500, 650}},  // half the skin width left of the right
  };
  for (const Case& c : cases)
    EXPECT_EQ(SnapDraggedRect(kFrame, c.proposed, kBaseWidth).topLeft(), c.snapped) << c.proposed.x() << ","
                                                                                    << c.proposed.y();
}

TEST(DockingGeometry, OffsetsByAlignment) {
  EXPECT_EQ(DockOffsetFor(kFrame, QRect(80, 650, 300, 200), kAlignLeft), 20);
  EXPECT_EQ(DockOffsetFor(kFrame, QRect(620, 650, 300, 200), kAlignRight), 20);
  EXPECT_EQ(DockOffsetFor(kFrame, QRect(620, 650, 300, 200), kAlignCentre), 0);
}

}  // namespace
