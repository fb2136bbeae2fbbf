#include "app/view/screen_fit.h"

#include <algorithm>

#include "recordings/docking/docking_geometry.h"

namespace {

QRect DockedRect(const QRect& frame, const FitPanel& panel) {
  return QRect(BottomDockLeft(frame, panel.size.width(), panel.align, panel.offset), frame.y() + frame.height(),
               panel.size.width(), panel.size.height());
}

// The frame and its docked panels as one rectangle.
QRect Block(const QRect& frame, const std::vector<FitPanel>& panels) {
  QRect block = frame;
  for (const FitPanel& panel : panels) block = block.united(DockedRect(frame, panel));
  return block;
}

int Centred(int start, int room, int length) { return start + std::max(0, (room - length) / 2); }

}  // namespace

QRect KeepInside(const QRect& area, const QRect& rect) {
  QRect out = rect;
  if (out.x() + out.width() > area.x() + area.width()) out.moveLeft(area.x() + area.width() - out.width());
  if (out.y() + out.height() > area.y() + area.height()) out.moveTop(area.y() + area.height() - out.height());
  if (out.x() < area.x()) out.moveLeft(area.x());
  if (out.y() < area.y()) out.moveTop(area.y());
  return out;
}

FitPlan FitFrameOnScreen(const QRect& area, const QRect& frame, const std::vector<FitPanel>& panels, int barTop,
                         bool keepPlace) {
  FitPlan plan{frame, std::vector<std::optional<QRect>>(panels.size())};
  const QRect block = Block(frame, panels);
  if (block.width() <= area.width() && block.height() <= area.height()) {
    // One block: centred, or a remembered place moved just onto the screen.
    QRect placed = KeepInside(area, block);
    if (!keepPlace)
      placed.moveTopLeft(QPoint(Centred(area.x(), area.width(), block.width()),
                                Centred(area.y(), area.height(), block.height())));
    plan.frame.translate(placed.topLeft() - block.topLeft());
    return plan;
  }
  int columnWidth = 0, columnHeight = 0;
  for (const FitPanel& panel : panels) {
    columnWidth = std::max(columnWidth, panel.size.width());
    columnHeight += panel.size.height();
  }
  const int w = frame.width(), h = frame.height();
  // A place of the user's stays as long as the frame alone fits there.
  const QRect kept = KeepInside(area, frame);
  if (w + columnWidth <= area.width() && std::max(h, columnHeight) <= area.height()) {
    // Beside the frame: the panels one above the other at its right (at its
    // left when a kept frame leaves no room at the right).
    int left = Centred(area.x(), area.width(), w + columnWidth);
    int top = Centred(area.y(), area.height(), std::max(h, columnHeight));
    int columnLeft = left + w;
    if (keepPlace) {
      left = kept.x();
      top = kept.y();
      columnLeft = left + w + columnWidth <= area.x() + area.width() ? left + w : left - columnWidth;
    }
    if (columnLeft >= area.x()) {
      plan.frame.moveTopLeft(QPoint(left, top));
      const QRect column = KeepInside(area, QRect(columnLeft, top, columnWidth, columnHeight));
      int y = column.y();
      for (std::size_t i = 0; i < panels.size(); ++i) {
        plan.undocked[i] = QRect(QPoint(column.x(), y), panels[i].size);
        y += panels[i].size.height();
      }
      return plan;
    }
  }
  // Over the picture: each panel at its docked end, its bottom on the
  // bottom bar's top, so the frame's title bar and bottom bar stay free.
  plan.frame = keepPlace ? kept
                         : KeepInside(area, QRect(QPoint(Centred(area.x(), area.width(), w),
                                                         Centred(area.y(), area.height(), h)),
                                                  frame.size()));
  for (std::size_t i = 0; i < panels.size(); ++i) {
    QRect docked = DockedRect(plan.frame, panels[i]);
    docked.moveTop(plan.frame.y() + barTop - docked.height());
    plan.undocked[i] = KeepInside(area, docked);
  }
  return plan;
}
