#pragma once
// A picture control that plays an animated GIF in a loop on a thread of its
// own, and shows a one-frame GIF or any other picture Qt reads as a still.
#include <QByteArray>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/message_widget.h"

class CPictureEx : public MessageWidget {
  Q_OBJECT
 public:
  struct FrameInfo {
    int left, top, width, height;
    int delay;     // hundredths of a second, -1 without a control extension
    int disposal;  // 0..7
  };

  // How long a frame with this delay stays: delay x 10 ms above 4, else 100 ms.
  static int FrameWaitMs(int delay);
  // Longest wait for the animation thread to end in Stop.
  static constexpr int kStopWaitMs = 5000;

  explicit CPictureEx(QWidget* parent = nullptr);
  ~CPictureEx() override;

  // The program's picture resource ":/<type>/<id>" (the repair animation is
  // ":/GIF/327"); false when it is missing or cannot be read.
  bool LoadResource(int id, const char* type = "GIF");
  // Unloads, then takes the picture apart; true when a picture is ready.
  bool Load(const QByteArray& data);
  // Starts showing: the animation thread for an animated GIF, else the still
  // picture rendered once. False when nothing is loaded.
  bool Draw();
  // Stops the animation thread, waiting at most kStopWaitMs for it.
  void Stop();
  void Unload();

  // Part of the picture shown; empty means all of it at (0, 0).
  void SetPaintRect(const QRect& rect) { paintRect = rect; }

  bool IsGif() const { return isGif; }
  bool IsAnimating() const;
  int FrameCount() const { return static_cast<int>(frames ? frames->size() : 0); }
  std::vector<FrameInfo> Frames() const;
  // The decoded picture of frame i (null when out of range).
  QImage FramePicture(int i) const;
  QSize PictureSize() const { return QSize(pictureWidth, pictureHeight); }
  // Frames drawn by the animation thread since Draw.
  int FramesShown() const;
  // A copy of the off-screen picture.
  QImage Snapshot() const;

  // Animation threads of all pictures still running (diagnostics, tests).
  static int LiveAnimationThreads();

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Frame {
    QImage picture;
    FrameInfo info;
  };
  // What the animation thread draws into; shared with it so that a thread
  // that outlives a stop never touches a released picture.
  struct Canvas {
    std::mutex pictureLock;  // guards every field below
    QImage offscreen;
    QImage saved;            // area under a frame whose disposal restores it
    QRect savedRect;
    QColor background;
    int currentFrame = 0;
    int framesShown = 0;
  };
  // One run of the animation thread.
  struct RunControl {
    std::mutex lock;  // guards stopSignalled and finished
    std::condition_variable wake;
    bool stopSignalled = false;
    bool finished = false;
    std::atomic<bool> exit{false};
  };

  static void Animate(std::shared_ptr<const std::vector<Frame>> frames, std::shared_ptr<Canvas> canvas,
                      std::shared_ptr<RunControl> control, WindowHandle window);
  void PrepareOffscreen();

  QRect paintRect;
  int pictureWidth = 0, pictureHeight = 0;
  bool isGif = false;
  QImage still;
  std::shared_ptr<const std::vector<Frame>> frames;
  std::shared_ptr<Canvas> canvas;
  std::shared_ptr<RunControl> run;
  std::thread thread;
};
