#include "app/export/clip_controls.h"

#include <QPainter>
#include <algorithm>

namespace {

// The slider's thumb is this wide: its centre never comes nearer the ends.
constexpr int kThumbHalf = 6;
constexpr int kButtonSize = 22;
const QColor kInColour(120, 220, 120), kOutColour(240, 140, 90), kSpanColour(153, 216, 234, 70);

}  // namespace

ClipMarksStrip::ClipMarksStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("ClipMarks");
  // Clicks and drags go on to the slider under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

void ClipMarksStrip::SetMarks(double inFraction, double outFraction) {
  if (inFraction == in && outFraction == out) return;
  in = inFraction;
  out = outFraction;
  setVisible(in >= 0 || out >= 0);
  raise();
  update();
}

void ClipMarksStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int length = width() - 2 * kThumbHalf;
  auto x = [&](double f) { return kThumbHalf + int(f * length + 0.5); };
  if (in >= 0 && out > in) p.fillRect(QRect(x(in), 0, x(out) - x(in), height()), kSpanColour);
  for (const auto& [f, colour] : {std::pair{in, kInColour}, std::pair{out, kOutColour}}) {
    if (f < 0) continue;
    p.fillRect(QRect(x(f) - 1, 0, 2, height()), colour);
  }
}

ClipControls::ClipControls(QWidget* bar) : button(new QToolButton(bar)), strip(new ClipMarksStrip(bar)) {
  button->setObjectName("ClipButton");
  // Scissors: the clip's menu.
  button->setText(QString(QChar(0x2702)));
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  button->setStyleSheet(
      "QToolButton { color: rgb(200, 205, 215); font-size: 17px; border: none; background: transparent; }"
      "QToolButton:hover { color: rgb(153, 216, 234); }");
  button->show();
}

void ClipControls::Place(const QRect& mapButton, const QRect& sliderPanel, const QRect& slider) {
  const int middle = (mapButton.right() + 1 + sliderPanel.left()) / 2;
  button->setGeometry(std::max(mapButton.right() + 1, middle - kButtonSize / 2), mapButton.center().y() - kButtonSize / 2,
                      kButtonSize, kButtonSize);
  strip->setGeometry(slider);
  strip->raise();
}
