#include "app/view/view_keys.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QAbstractSpinBox>
#include <QWindow>

#include "app/child_view.h"
#include "app/playback/playback_controller.h"
#include "skin/local_strings.h"

KeyListPage::KeyListPage(QWidget* frame, std::uint16_t language)
    : QWidget(frame, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName("KeyListPage");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("KeyListPage { background: #15181d; border: 1px solid #3a4150; }"
                "QLabel { color: #c9d1dc; }"
                "QLabel#KeyListTitle { color: #ffffff; font-weight: bold; }"
                "QLabel[keyName=\"true\"] { color: #8fc3ff; font-weight: bold; }");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 12, 16, 14);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(4);
  auto* title = new QLabel(LoadLocalString(kKeyListTitle, language), this);
  title->setObjectName("KeyListTitle");
  grid->addWidget(title, 0, 0, 1, 2);
  int row = 1;
  for (const KeyListRow& entry : kKeyListRows) {
    auto* keys = new QLabel(QString::fromUtf8(entry.keys), this);
    keys->setProperty("keyName", true);
    grid->addWidget(keys, row, 0);
    grid->addWidget(new QLabel(LoadLocalString(entry.stringNumber, language), this), row, 1);
    ++row;
  }
}

void KeyListPage::ShowOver(QWidget* frame) {
  adjustSize();
  move(frame->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
}

void KeyListPage::mousePressEvent(QMouseEvent*) { hide(); }

ViewKeys::ViewKeys(CChildView& owner, PlaybackController& playback) : view(owner), controller(playback) {
  qApp->installEventFilter(this);
}

ViewKeys::~ViewKeys() {
  qApp->removeEventFilter(this);
  delete page;
}

bool ViewKeys::IsViewerWindow(QObject* watched) const {
  const QWidget* windows[] = {view.window(), &view.ControlPanel(), &view.ListPanel(), &view.MapPanel(), page.data()};
  for (const QWidget* window : windows)
    if (window && window->windowHandle() && watched == window->windowHandle()) return true;
  return false;
}

bool ViewKeys::eventFilter(QObject* watched, QEvent* event) {
  // Each key reaches the native window first, then its focus widget: taken
  // here, it never reaches a control or the map page.
  if (event->type() != QEvent::KeyPress || !IsViewerWindow(watched)) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (page && page->isVisible() && watched == page->windowHandle()) {
    page->hide();
    return true;
  }
  const QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
      qobject_cast<const QAbstractSpinBox*>(focus))
    return QObject::eventFilter(watched, event);
  const PlayerKey action = PlayerKeyFor(key->key(), key->modifiers());
  if (action == PlayerKey::None) return QObject::eventFilter(watched, event);
  if (!key->isAutoRepeat() || PlayerKeyRepeats(action)) Run(action);
  return true;
}

void ViewKeys::Run(PlayerKey action) {
  switch (action) {
    case PlayerKey::SeekBack: controller.SeekBySeconds(-kKeySeekSeconds); break;
    case PlayerKey::SeekForward: controller.SeekBySeconds(kKeySeekSeconds); break;
    case PlayerKey::SeekBackLong: controller.SeekBySeconds(-kKeySeekLongSeconds); break;
    case PlayerKey::SeekForwardLong: controller.SeekBySeconds(kKeySeekLongSeconds); break;
    case PlayerKey::SeekStart: controller.SeekToStart(); break;
    case PlayerKey::SeekLastSecond: controller.SeekToLastSecond(); break;
    case PlayerKey::PictureBack: controller.StepBack(); break;
    case PlayerKey::PictureForward: controller.StepFrame(); break;
    case PlayerKey::Slower: controller.StepSpeed(-1); break;
    case PlayerKey::Faster: controller.StepSpeed(1); break;
    case PlayerKey::NormalSpeed: controller.SetSpeedStep(PlaybackController::kNormalRateStep, true); break;
    case PlayerKey::VolumeUp: controller.StepVolume(kKeyVolumeStep); break;
    case PlayerKey::VolumeDown: controller.StepVolume(-kKeyVolumeStep); break;
    case PlayerKey::Mute: controller.ToggleMute(); break;
    case PlayerKey::FullScreen: view.VideoWindow0().ToggleFullScreen(); break;
    case PlayerKey::NextRecording: controller.PlayNext(); break;
    case PlayerKey::PreviousRecording: controller.PlayPrevious(); break;
    case PlayerKey::SnapshotMenu: {
      // Under the snapshot button when the bar shows it, else at the pointer.
      CButtonEx& button = view.Button(kBtnSnapshotMenu);
      const bool onBar = button.isVisible() && !view.Playback().InFullScreen();
      const QPoint at = onBar ? button.mapToGlobal(QPoint(0, button.height())) : QCursor::pos();
      view.Snapshot().ShowSnapshotMenu(at);
      break;
    }
    case PlayerKey::KeyList: ToggleKeyList(); break;
    case PlayerKey::MarkIn: view.MarkClip(true); break;
    case PlayerKey::MarkOut: view.MarkClip(false); break;
    case PlayerKey::None: break;
  }
}

void ViewKeys::ToggleKeyList() {
  if (!page) page = new KeyListPage(view.window(), view.Language());
  if (page->isVisible()) page->hide();
  else page->ShowOver(view.window());
}
