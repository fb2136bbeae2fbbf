#include "app/view/play_time_label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kGap = 8;
constexpr int kTimePointSize = 11;
constexpr int kClockPointSize = 8;
const QColor kTimeColour(0x8D, 0xEC, 0xFF);  // the speed readout's colour
const QColor kClockColour(0xB0, 0xBC, 0xCC);
}  // namespace

PlayTimeLabel::PlayTimeLabel(QWidget* bar, QWidget* leftNeighbour, QWidget* rightNeighbour)
    : QWidget(bar), left(leftNeighbour), right(rightNeighbour) {
  setObjectName("PlayTimeLabel");
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  for (QWidget* w : {leftNeighbour, rightNeighbour})
    if (w) w->installEventFilter(this);
  Place();
  show();
}

void PlayTimeLabel::SetTexts(const QString& timeText, const QString& clockText) {
  if (timeText == time && clockText == clock) return;
  time = timeText;
  clock = clockText;
  update();
}

QRect PlayTimeLabel::TimeRect() const { return QRect(0, 0, width(), clock.isEmpty() ? height() : height() / 2 + 2); }

void PlayTimeLabel::Place() {
  if (!left || !right) return;
  const int x = left->geometry().right() + kGap;
  const int width = right->geometry().left() - kGap - x;
  // Level with the speed readout, the height of the transport buttons.
  const int top = std::min(left->geometry().top(), right->geometry().top());
  const int bottom = std::max(left->geometry().bottom(), right->geometry().bottom());
  setGeometry(x, top, std::max(width, 0), bottom - top + 1);
}

bool PlayTimeLabel::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == left || watched == right) && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    Place();
  return QWidget::eventFilter(watched, event);
}

void PlayTimeLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont font = painter.font();
  font.setBold(true);
  font.setPointSize(kTimePointSize);
  painter.setFont(font);
  painter.setPen(kTimeColour);
  const QRect timeRect = TimeRect();
  painter.drawText(timeRect, Qt::AlignHCenter | (clock.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom), time);
  if (clock.isEmpty()) return;
  font.setBold(false);
  font.setPointSize(kClockPointSize);
  painter.setFont(font);
  painter.setPen(kClockColour);
  painter.drawText(QRect(0, timeRect.bottom() + 2, width(), height() - timeRect.bottom() - 2),
                   Qt::AlignHCenter | Qt::AlignTop, clock);
}

void PlayTimeLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && TimeRect().contains(event->position().toPoint()) && onTimeClicked)
    onTimeClicked();
  event->accept();
}
