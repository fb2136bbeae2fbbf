#pragma once
// The clip's controls in the bottom bar: a button that opens the clip menu
// (marks, export, evidence bundle) beside the map button, and the marks
// drawn on the progress slider: a tick and a tag for the in mark, one for
// the out mark, the span between them shaded.
#include <QToolButton>
#include <QWidget>

class ClipMarksStrip final : public QWidget {
  Q_OBJECT
 public:
  explicit ClipMarksStrip(QWidget* parent);
  // Fractions of the slider's length; negative: that mark is not on it.
  void SetMarks(double in, double out);
  double In() const { return in; }
  double Out() const { return out; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double in = -1, out = -1;
};

class ClipControls {
 public:
  // Both are children of the bar.
  explicit ClipControls(QWidget* bar);
  QToolButton& Button() { return *button; }
  ClipMarksStrip& Strip() { return *strip; }
  // In the gap between the map button and the panel of the volume and
  // rate sliders, and over the progress slider (bar coordinates).
  void Place(const QRect& mapButton, const QRect& sliderPanel, const QRect& slider);

 private:
  QToolButton* button;
  ClipMarksStrip* strip;
};
