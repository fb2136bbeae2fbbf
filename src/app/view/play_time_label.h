#pragma once
// The play time on the bottom bar: "elapsed / total" (a click shows the time
// left instead) over the date and time of the current second. It stands
// between the speed unit and the transport buttons and follows them when
// the bar's centre moves.
#include <QPointer>
#include <QWidget>
#include <functional>

class PlayTimeLabel final : public QWidget {
  Q_OBJECT
 public:
  // Between left's right edge and right's left edge, both children of bar.
  PlayTimeLabel(QWidget* bar, QWidget* left, QWidget* right);
  void SetTexts(const QString& time, const QString& clock);
  const QString& TimeText() const { return time; }
  const QString& ClockText() const { return clock; }
  // The rectangle of the play time line, where a click toggles.
  QRect TimeRect() const;

  std::function<void()> onTimeClicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  QPointer<QWidget> left, right;
  QString time, clock;
};
