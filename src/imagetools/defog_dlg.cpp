#include "imagetools/defog_dlg.h"

#include <QWheelEvent>
#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "imagetools/defog_image.h"
#include "imagetools/image_save_dialog.h"
#include "imagetools/print_bitmap.h"
#include "platform/message_ids.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"

namespace {

// Skin components of the dialog.

// Buttons: control id, component, tooltip string, the label they sit on.
struct ButtonDescription {
  int id;
  std::int32_t component;
  int tooltip;
  // Serves twice: its rectangle is the origin for the button's position, and it decides the parent
  // widget, the title for kTitleComponent and the bar for everything else.
  std::int32_t onComponent;
};
constexpr ButtonDescription kButtons[] = {
    {ID_DEFOG_SAVE, skin_component::kDefogSave, 199, skin_component::kDefogToolBar},
    {ID_DEFOG_PRINT, skin_component::kDefogPrint, 200, skin_component::kDefogToolBar},
    {ID_DEFOG_CLOSE, skin_component::kDefogClose, 198, skin_component::kDefogTitleBar},
    {ID_DEFOG_ZOOM_IN, skin_component::kDefogZoomIn, 194, skin_component::kDefogToolBar},
    {ID_DEFOG_ZOOM_OUT, skin_component::kDefogZoomOut, 195, skin_component::kDefogToolBar},
    {ID_DEFOG_FIT, skin_component::kDefogFit, 196, skin_component::kDefogToolBar},
};

// Without a skin the dialog still has its usual size.
constexpr QSize kFallbackSize(800, 560);
const char kSaveInitialName[] = "*.jpg";
constexpr ColorRef kStrengthTextColour = MakeColorRef(0xE6, 0xEC, 0xF5);

// The rectangle of a component in the coordinates of the one it sits on. With onComponent 0 a
// default SkinRect supplies the origin, which is the case for parts placed directly on the dialog.
QRect RectOn(const ResStorage& res, std::int32_t component, std::int32_t onComponent = 0) {
  const SkinRect origin = onComponent ? res.GetRect(onComponent) : SkinRect{};
  return res.GetRect(component, origin.left, origin.top).ToQRect();
}

}  // namespace

DefogDlg::DefogDlg(QWidget* parent, ResStorage& res, std::uint16_t language, Dialogs& dialogs)
    : MessageWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      res(res),
      language(language),
      dialogs(dialogs),
      processor(DefogImage),
      timers(this, [this](std::uint32_t id) { OnTimer(id); }) {
  setObjectName("DefogDlg");
  const QRect frame = RectOn(res, skin_component::kDefogDialog);
  setFixedSize(frame.isEmpty() ? kFallbackSize : frame.size());
  background = ImagesOf<DummyImages>(res.GetImages(skin_component::kDefogDialog)).bg;
  pictureArea = RectOn(res, skin_component::kDefogPictureArea);
  BuildControls();
  setAttribute(Qt::WA_OpaquePaintEvent);
}

DefogDlg::~DefogDlg() = default;

void DefogDlg::BuildControls() {
  const WindowHandle self = Handle();
  auto label = [&](QWidget* parent, std::int32_t component, int id, std::uint32_t flags, std::int32_t on) {
    auto* made = new CStaticEx(parent);
    made->skinFlags |= flags;
    made->SetImages(ImagesOf<StaticImages>(res.GetImages(component)));
    made->Create(parent, RectOn(res, component, on), id);
    return made;
  };
  constexpr std::uint32_t kBarFlags = LBL_THREE_PART | SKIN_BACKBUFFER;
  title = label(this, skin_component::kDefogTitleBar, ID_DEFOG_TITLE, kBarFlags, 0);
  title->notifyTarget = self;  // a press on the title moves the dialog
  rule = label(this, skin_component::kDefogRule, ID_DEFOG_RULE, LBL_THREE_PART, 0);
  bar = label(this, skin_component::kDefogToolBar, ID_DEFOG_BAR, kBarFlags, 0);
  strengthFrame = label(bar, skin_component::kDefogStrengthFrame, ID_DEFOG_STRENGTH_FRAME,
                        kBarFlags | SKIN_PARENT_BACKGROUND, skin_component::kDefogToolBar);
  strengthText = label(strengthFrame, skin_component::kDefogStrengthText, ID_DEFOG_STRENGTH_TEXT,
                       LBL_THREE_PART | LBL_TEXT | SKIN_PARENT_BACKGROUND, skin_component::kDefogStrengthFrame);
  strengthText->textColor = kStrengthTextColour;
  strengthText->fontName = "Arial Bold";
  strengthText->SetWindowText("0");

  slider = new CSliderCtrlEx(strengthFrame);
  slider->skinFlags |= SKIN_BACKBUFFER | SKIN_PARENT_BACKGROUND;
  slider->Create(strengthFrame, RectOn(res, skin_component::kDefogStrength, skin_component::kDefogStrengthFrame),
                 ID_DEFOG_STRENGTH);
  slider->SetImages(ImagesOf<SliderImages>(res.GetImages(skin_component::kDefogStrength)));
  slider->SetRangeMax(kMaxStrength);
  slider->SetPos(0);
  slider->notifyTarget = self;

  for (const ButtonDescription& description : kButtons) {
    QWidget* on = description.onComponent == skin_component::kDefogTitleBar ? static_cast<QWidget*>(title) : bar;
    auto* button = new CButtonEx(on);
    button->skinFlags |= BTN_SHAPED;
    button->Create(on, RectOn(res, description.component, description.onComponent), description.id);
    button->SetImages(ImagesOf<ButtonImages>(res.GetImages(description.component)));
    button->notifyTarget = self;
    button->setToolTip(LoadLocalString(description.tooltip, language));
    buttons.push_back(button);
  }
}

// Linear search by control id; an id that is not in kButtons gives nullptr, so callers have to
// check.
CButtonEx* DefogDlg::Button(int id) const {
  for (CButtonEx* button : buttons)
    if (button->ControlId() == id) return button;
  return nullptr;
}

// An empty replacement brings back DefogImage. Process calls the processor without testing it, so
// it must never be left empty.
void DefogDlg::SetProcessor(Processor replacement) {
  processor = replacement ? std::move(replacement) : Processor(DefogImage);
}

bool DefogDlg::ProcessingPending() const { return timers.IsRunning(TIMER_DEFOG_PROCESS); }

void DefogDlg::SetImage(const QImage& bitmap) {
  // A run still waiting was requested for the previous picture; stopping it also makes
  // ProcessingPending false at once.
  timers.KillTimer(TIMER_DEFOG_PROCESS);
  // QImage::copy is a deep copy, so the dialog's pixels survive even if the caller's image wraps a
  // buffer that is freed later.
  sourceBitmap = bitmap.copy();
  shownBitmap = sourceBitmap.copy();
  Fit();
}

void DefogDlg::SetTopMost(bool on) {
  // Told to the window as it is: no hiding and showing again.
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  overrideWindowFlags(flags);
  // The line above changes only the widget's own record of its flags; the native window, once
  // there is one, has to be told separately.
  if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void DefogDlg::PlaceFirstTime() {
  // Over the middle of the main window the first time; where the user left
  // it after that.
  if (placed) return;
  placed = true;
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* on = owner ? owner->screen() : screen();
  // Centres on the visible main window's frame, else on the free area of the screen; with neither,
  // the rectangle is empty and the position is left alone.
  const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : on ? on->availableGeometry() : QRect();
  if (over.isEmpty()) return;
  QRect placedRect(QPoint(0, 0), size());
  placedRect.moveCenter(over.center());
  if (on) {
    const QRect room = on->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on a screen spanning 0 to 1919, an 800
    // pixel wide dialog may start at 1120 at most. The max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow; a dialog wider than the screen then
    // starts at its left edge.
    placedRect.moveLeft(std::clamp(placedRect.left(), room.left(), std::max(room.left(), room.right() - width() + 1)));
    placedRect.moveTop(std::clamp(placedRect.top(), room.top(), std::max(room.top(), room.bottom() - height() + 1)));
  }
  move(placedRect.topLeft());
}

// Position and top-most flag are settled before show(), so the window does not appear elsewhere
// first and then jump.
void DefogDlg::ShowOnTop() {
  update();
  PlaceFirstTime();
  SetTopMost(true);
  show();
  raise();
  activateWindow();
}

// Resets the strength as well as the view, but leaves shownBitmap alone. Both callers put a copy
// of the source there first, so that the displayed 0 matches the picture. The Fit button must not
// come through here.
void DefogDlg::Fit() {
  view = FitDefogView(view, pictureArea.size(), sourceBitmap.size());
  ResetStrength();
  update();
}

void DefogDlg::ResetStrength() {
  strength = 0;
  strengthText->SetWindowText(QString::asprintf("%d", strength));
  strengthText->Redraw();
  slider->SetPos(0);
  slider->Redraw();
}

bool DefogDlg::OnCommand(int id) {
  switch (id) {
    case ID_DEFOG_SAVE:
      if (HasPicture()) Save();
      return true;
    case ID_DEFOG_PRINT:
      if (HasPicture()) Print();
      return true;
    case ID_DEFOG_CLOSE:
      hide();  // the pictures stay until the next SetImage
      return true;
    case ID_DEFOG_ZOOM_IN:
    case ID_DEFOG_ZOOM_OUT:
      if (HasPicture()) {
        // The buttons zoom about the middle of the picture area.
        const QPoint middle(pictureArea.width() / 2, pictureArea.height() / 2);
        view = KeepDefogViewInArea(ZoomDefogViewAt(view, id == ID_DEFOG_ZOOM_IN, middle), pictureArea.size(),
                                   sourceBitmap.size());
        update();
      }
      return true;
    case ID_DEFOG_FIT:
      // The view only: the strength shown stays that of the shown picture.
      if (HasPicture()) {
        view = FitDefogView(view, pictureArea.size(), sourceBitmap.size());
        update();
      }
      return true;
    default:
      return false;
  }
}

std::intptr_t DefogDlg::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == WM_COMMAND) return OnCommand(static_cast<int>(wParam)) ? 1 : 0;
  if (id == WM_HSCROLL && slider && static_cast<WindowHandle>(lParam) == slider->Handle()) {
    OnStrengthScroll(static_cast<int>(wParam & 0xFFFF));
    return 0;
  }
  if (id == WM_LBUTTONDOWN && LabelButtonDown(wParam) && windowHandle()) {
    windowHandle()->startSystemMove();
    return 0;
  }
  return MessageWidget::OnWindowMessage(id, wParam, lParam);
}

// While the thumb is dragged only the number follows; the costly defog waits for the end of the
// scroll. At 3, 4, 5 and release, one run is requested, with strength 5.
void DefogDlg::OnStrengthScroll(int code) {
  if (code == SB_THUMBTRACK) {
    strength = slider->GetPos();
    strengthText->SetWindowText(QString::asprintf("%d", strength));
    strengthText->Redraw();
  } else if (code == SB_ENDSCROLL && HasPicture()) {
    strength = slider->GetPos();
    strengthText->SetWindowText(QString::asprintf("%d", strength));
    strengthText->Redraw();
    if (strength != 0) {
      timers.SetTimer(TIMER_DEFOG_PROCESS, 0);
    } else {
      // A processing still pending would show a picture of strength 0.
      timers.KillTimer(TIMER_DEFOG_PROCESS);
      shownBitmap = sourceBitmap.copy();
      // Going back to 0 therefore also drops the user's zoom and pan, unlike a change to another
      // strength.
      Fit();
    }
  }
}

void DefogDlg::OnTimer(std::uint32_t id) {
  if (id == TIMER_DEFOG_PROCESS) Process();
}

void DefogDlg::Process() {
  // Stopped before the work, so that one request gives one run.
  timers.KillTimer(TIMER_DEFOG_PROCESS);
  // Strength can be 0 here although the timer is started only for other values: a new drag may
  // have tracked back to 0 before the tick arrived.
  if (!HasPicture() || strength == 0) return;
  // Always from the untouched picture: strengths do not accumulate.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Runs to completion on the calling thread, so the dialog does not respond meanwhile; hence the
  // wait cursor.
  const QImage out = processor(sourceBitmap, static_cast<double>(strength));
  QApplication::restoreOverrideCursor();
  if (out.isNull()) return;  // a picture the defog refuses: keep what is shown
  shownBitmap = out;
  update();
}

void DefogDlg::Save() {
  PictureSaveRequest request;
  request.initialName = kSaveInitialName;
  // Reads shownBitmap when the callback is invoked, not when the request is filled in.
  request.picture = [this]() -> std::optional<QImage> { return shownBitmap; };
  request.beforeNaming = beforeNaming;
  SavePictureAs(dialogs, language, this, request);
}

void DefogDlg::Print() {
  // Off the top-most layer while the print dialog is up, so that the dialog
  // is not hidden behind this one.
  SetTopMost(false);
  PrintBitmap(this, shownBitmap, language);
  SetTopMost(true);
}

bool DefogDlg::Inside(const QPoint& dialogPoint) const {
  // The second argument excludes the edge pixels: an area 100 wide starting at x = 10 accepts 11
  // to 108.
  return pictureArea.contains(dialogPoint, true);
}

void DefogDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && Inside(at)) {
    dragStarted = true;
    dragging = true;
    last = at;
    // The press keeps the mouse for the dialog until the release, wherever
    // the pointer goes meanwhile.
  }
  MessageWidget::mousePressEvent(event);
}

void DefogDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragging && dragStarted && Inside(at)) {
    view = KeepDefogViewInArea(PanDefogView(view, last, at), pictureArea.size(), sourceBitmap.size());
    last = at;
    update();
  }
  MessageWidget::mouseMoveEvent(event);
}

void DefogDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging) {
    const QPoint at = event->position().toPoint();
    if (Inside(at) && HasPicture() && dragStarted) {
      view = KeepDefogViewInArea(PanDefogView(view, last, at), pictureArea.size(), sourceBitmap.size());
      last = at;
      update();
    }
    dragging = false;
  }
  MessageWidget::mouseReleaseEvent(event);
}

void DefogDlg::wheelEvent(QWheelEvent* event) {
  // The wheel zooms about the pointer, one step a notch.
  const QPoint at = event->position().toPoint();
  const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
  if (!HasPicture() || !Inside(at) || notches == 0) {
    MessageWidget::wheelEvent(event);
    return;
  }
  for (int i = 0; i < std::abs(notches); ++i)
    view = KeepDefogViewInArea(ZoomDefogViewAt(view, notches > 0, at - pictureArea.topLeft()), pictureArea.size(),
                               sourceBitmap.size());
  update();
  event->accept();
}

void DefogDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape takes the same path as the close button, so the dialog is hidden, not destroyed.
    OnCommand(ID_DEFOG_CLOSE);
    event->accept();
    return;
  }
  MessageWidget::keyPressEvent(event);
}

void DefogDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background.isNull())
    painter.fillRect(rect(), QColor(0x20, 0x24, 0x2b));
  else
    painter.drawImage(rect(), background);
  DrawPicture(painter);
}

void DefogDlg::DrawPicture(QPainter& painter) {
  if (pictureArea.isEmpty()) return;
  // Drawn off screen on black, then copied to the area in one piece.
  QImage area(pictureArea.size(), QImage::Format_RGB32);
  // A QImage made from a size and format has uninitialised pixels; the fill also supplies the
  // black margins around a picture smaller than the area.
  area.fill(Qt::black);
  if (!shownBitmap.isNull()) {
    const QRect target = DefogTargetRect(view, shownBitmap.size());
    QPainter offscreen(&area);
    if (view.zoom < 1.0 && !target.isEmpty()) {
      // Reduced with area averaging, once per picture and size.
      if (scaledKey != shownBitmap.cacheKey() || scaledSize != target.size()) {
        // cacheKey differs for different image contents, so a new shownBitmap invalidates the
        // cache without anyone clearing it. Repaints that only move the target reuse the scaled
        // copy.
        scaledCache = shownBitmap.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledKey = shownBitmap.cacheKey();
        scaledSize = target.size();
      }
      offscreen.drawImage(target.topLeft(), scaledCache);
    } else if (!target.isEmpty()) {
      // Enlarged: only the visible part is interpolated.
      offscreen.setRenderHint(QPainter::SmoothPixmapTransform);
      offscreen.drawImage(QRectF(target), shownBitmap);
    }
  }
  painter.drawImage(pictureArea.topLeft(), area);
}
