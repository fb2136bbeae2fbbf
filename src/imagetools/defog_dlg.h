#pragma once
// The defog tool: a modeless skinned dialog that shows the picture taken from
// the player, zoomed and panned as the user likes, clears its haze at the
// strength chosen on the slider (0 shows the untouched picture), and saves or
// prints what it shows. The main view creates it hidden, hands it a picture
// with SetImage and shows it with ShowOnTop; closing only hides it.
#include <QImage>
#include <cstdint>
#include <functional>
#include <vector>

#include "imagetools/defog_view.h"
#include "platform/command_ids.h"
#include "platform/message_widget.h"
#include "platform/window_timers.h"

class CButtonEx;
class CSliderCtrlEx;
class CStaticEx;
class Dialogs;
class ResStorage;

class DefogDlg : public MessageWidget {
  Q_OBJECT
 public:
  // The processing timer: period 0, so it fires once the thread is idle.
  static constexpr std::uint32_t TIMER_DEFOG_PROCESS = 0x10000001;
  static constexpr int kMaxStrength = 15;

  // What turns the untouched picture into the shown one at a strength; a
  // null result leaves the shown picture as it was.
  using Processor = std::function<QImage(const QImage& picture, double strength)>;

  DefogDlg(QWidget* parent, ResStorage& res, std::uint16_t language, Dialogs& dialogs);
  ~DefogDlg() override;

  // A new picture (kept as a copy): shown untouched and fitted, strength 0.
  void SetImage(const QImage& bitmap);
  // Repaints and shows the dialog above every other window.
  void ShowOnTop();

  // Offers a command (the buttons'); true when the dialog handled it.
  bool OnCommand(int id);

  bool HasPicture() const { return !sourceBitmap.isNull(); }
  const QImage& SourceImage() const { return sourceBitmap; }
  const QImage& ShownImage() const { return shownBitmap; }
  const DefogView& View() const { return view; }
  int Strength() const { return strength; }
  bool ProcessingPending() const;
  // The picture area, in the dialog's coordinates.
  QRect PictureArea() const { return pictureArea; }

  CButtonEx* Button(int id) const;
  CSliderCtrlEx* StrengthSlider() const { return slider; }
  CStaticEx* StrengthText() const { return strengthText; }

  // The defog of the picture by default; tests put their own.
  void SetProcessor(Processor processor);
  // Runs between the save's write and the naming of its file (tests).
  void SetBeforeNamingHook(std::function<void()> hook) { beforeNaming = std::move(hook); }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void BuildControls();
  void Fit();
  void ResetStrength();
  void OnStrengthScroll(int code);
  void OnTimer(std::uint32_t id);
  void Process();
  void Save();
  void Print();
  void SetTopMost(bool on);
  void PlaceFirstTime();
  void DrawPicture(QPainter& painter);
  bool Inside(const QPoint& dialogPoint) const;

  ResStorage& res;
  const std::uint16_t language;
  Dialogs& dialogs;
  Processor processor;
  std::function<void()> beforeNaming;

  QImage sourceBitmap;  // the picture as handed over; null before the first SetImage
  QImage shownBitmap;   // what is shown, saved and printed
  QImage background;    // the dialog's skin picture
  QRect pictureArea;
  DefogView view;
  int strength = 0;
  bool dragging = false;
  bool dragStarted = false;
  bool placed = false;  // put over the main window once
  QPoint last;  // dialog coordinates at the last pan step

  // The shown picture reduced once with area averaging, for zooms below 1.
  QImage scaledCache;
  qint64 scaledKey = 0;
  QSize scaledSize;

  CStaticEx* title = nullptr;
  CStaticEx* bar = nullptr;
  CStaticEx* rule = nullptr;
  CStaticEx* strengthFrame = nullptr;
  CSliderCtrlEx* slider = nullptr;
  CStaticEx* strengthText = nullptr;
  std::vector<CButtonEx*> buttons;
  WindowTimers timers;
};
