/*
 * Draws a button from one image per state and reports clicks to the notify target as WM_COMMAND.
 * SetImages picks the images, recolours them as the flags say and fits the window to them, so
 * flags and resource ids must be set before it is called. The base class keeps the hover and press
 * flags, from which DrawContent derives the state. With BTN_REPEAT a timer also sends commands
 * between press and release.
 */
#include "skin/controls/button_ex.h"

#include <QMouseEvent>

#include "platform/message_ids.h"

CButtonEx::CButtonEx(QWidget* parent)
    : CBaseWnd(parent), timers(this, [this](std::uint32_t id) { OnTimer(id); }) {
  skinFlags |= SKIN_PARENT_BACKGROUND | SKIN_HOVER;
}

CButtonEx::~CButtonEx() = default;

bool CButtonEx::Create(QWidget* parent, const QRect& rect, int id, bool visible) {
  CBaseWnd::Create(parent, rect, id, visible);
  FitWindow();
  return true;
}

bool CButtonEx::SetImages(const ButtonImages& set) {
  return SetImages(set.normal, set.hover, set.press, set.disable, set.mask);
}

bool CButtonEx::SetImages(const QImage& normal, const QImage& hoverImage, const QImage& press,
                          const QImage& disable, const QImage& mask) {
  images.fill(QImage());
  skinImages = {normal, hoverImage, press, disable, mask};
  // The normal image alone decides the source: when it is null, the other images passed in are not
  // used and the resource ids supply the set.
  if (!normal.isNull()) {
    images = skinImages;
  } else {
    for (int i = kImageNormal; i <= kImageDisable; ++i) images[i] = LoadResourceBitmap(resourceIds[i]);
    if (resourceIds[kImageMask] != 0) images[kImageMask] = LoadResourceBitmap(resourceIds[kImageMask]);
  }
  // Recolouring comes before shading, so the hover and press steps start from the recoloured
  // pixels. The mask is left out of both, as its key-colour pixels define the shape.
  if (skinFlags & BTN_COLORIZE) {
    const int hue = ColorRGBToHLS(baseColor()).hue;
    for (int i = kImageNormal; i <= kImageDisable; ++i) ColorizeBitmap(&images[i], hue);
  }
  if (skinFlags & BTN_SHADES) {
    ShadeBitmap(&images[kImageHover], 20);
    ShadeBitmap(&images[kImagePress], -20);
  }
  FitWindow();
  return true;
}

void CButtonEx::FitWindow() {
  const QImage& normal = images[kImageNormal];
  if (!normal.isNull()) resize(normal.size());
  if (skinFlags & BTN_SHAPED) {
    const QRegion region = CreateRegionFromMask(QRect(), &images[kImageMask]);
    // An empty region would mean "no mask" to Qt; the button must vanish.
    shapeEmpty = region.isEmpty();
    setAttribute(Qt::WA_TransparentForMouseEvents, shapeEmpty);
    if (shapeEmpty)
      clearMask();
    else
      setMask(region);
    update();
  }
}

void CButtonEx::DrawContent(QPainter& dc) {
  const QImage& normal = images[kImageNormal];
  if (normal.isNull() || shapeEmpty) return;
  // Disabled outranks pressed, and pressed outranks hover. States count from 1 and images from 0,
  // so kPress (3) draws images[2].
  state = !isEnabled() ? kDisable : pressed ? kPress : hover ? kHover : kNormal;
  CPainter painter(&dc);
  painter.DrawTransparent(&images[state - 1], rect(), QRect(QPoint(0, 0), normal.size()));
}

bool CButtonEx::IsUnderCursor(const QPoint& clientPoint) const {
  if (!rect().contains(clientPoint) || shapeEmpty) return false;
  // An empty mask() here means none is set, and then the whole rectangle counts as the button.
  return mask().isEmpty() || mask().contains(clientPoint);
}

void CButtonEx::Notify(bool post) {
  if (!notifyTarget) return;
  // A posted command is handled after the release event has finished; a sent one is handled before
  // this call returns.
  if (post)
    PostMessage(notifyTarget, WM_COMMAND, ControlId(), static_cast<LParam>(Handle()));
  else
    SendMessage(notifyTarget, WM_COMMAND, ControlId(), static_cast<LParam>(Handle()));
}

void CButtonEx::OnTimer(std::uint32_t id) {
  if (id != kRepeatTimer) return;
  // The timer is stopped while the target handles the command and restarted afterwards, so a slow
  // handler does not pile up ticks. The first command comes after 600 ms, later ones 500 ms after
  // the previous one returned.
  timers.KillTimer(kRepeatTimer);
  Notify(false);
  timers.SetTimer(kRepeatTimer, kRepeatNextMs);
}

void CButtonEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return CBaseWnd::mousePressEvent(event);
  CBaseWnd::mousePressEvent(event);
  if (skinFlags & BTN_REPEAT) timers.SetTimer(kRepeatTimer, kRepeatFirstMs);
}

void CButtonEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return CBaseWnd::mouseReleaseEvent(event);
  if (skinFlags & BTN_REPEAT) timers.KillTimer(kRepeatTimer);
  // Tested before the base handler clears it. A press already cancelled, for example by hiding,
  // sends no click, nor does a release outside the shape.
  if (pressed) {
    Redraw();
    if (IsUnderCursor(event->position().toPoint())) Notify(true);
  }
  CBaseWnd::mouseReleaseEvent(event);
}

void CButtonEx::hideEvent(QHideEvent* event) {
  // The release will not come to a hidden button: no repeats without it.
  timers.KillTimer(kRepeatTimer);
  CBaseWnd::hideEvent(event);
}
