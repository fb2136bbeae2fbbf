#include "skin/controls/picture_ex.h"

#include <QFile>
#include <QPainter>
#include <QPaintEvent>
#include <chrono>

#include "skin/gif_blocks.h"

// The picture resources are compiled into this library.
static void InitPictureResources() {
  // Q_INIT_RESOURCE must not be expanded inside a namespace, so this function stays outside the
  // anonymous one. The static local makes it run once.
  static const bool done = [] {
    Q_INIT_RESOURCE(roavix_animation);
    return true;
  }();
  (void)done;
}

namespace {

constexpr int kFrameShownMessage = QEvent::User + 0x0700;  // the thread drew a frame
constexpr int kMinDelayForTiming = 4;  // hundredths; shorter delays get the default wait
constexpr int kDefaultWaitMs = 100;

// Raised in Draw before the thread starts and lowered at the end of Animate.
std::atomic<int> liveThreads{0};

QImage CutFrame(const QImage& decoded, const GifFrameBlocks& frame) {
  // Qt gives either the frame alone or the whole logical screen with the
  // frame at its offset.
  if (decoded.size() == QSize(frame.width, frame.height)) return decoded;
  return decoded.copy(frame.left, frame.top, frame.width, frame.height);
}

}  // namespace

// A delay of 5 waits 50 ms; 4, 0 and the -1 of a frame without a control extension wait 100 ms.
int CPictureEx::FrameWaitMs(int delay) { return delay > kMinDelayForTiming ? delay * 10 : kDefaultWaitMs; }

int CPictureEx::LiveAnimationThreads() { return liveThreads.load(); }

CPictureEx::CPictureEx(QWidget* parent) : MessageWidget(parent), canvas(std::make_shared<Canvas>()) {
  canvas->background = Qt::white;
}

CPictureEx::~CPictureEx() { Stop(); }

bool CPictureEx::LoadResource(int id, const char* type) {
  InitPictureResources();
  QFile file(QString(":/%1/%2").arg(QString::fromLatin1(type)).arg(id));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  if (data.isEmpty()) return false;
  return Load(data);
}

bool CPictureEx::Load(const QByteArray& data) {
  // The old picture goes first, so a failed load leaves the control empty rather than showing the
  // previous picture.
  Unload();
  const GifLayout layout = WalkGif(data);
  if (!layout.isGif) {
    still = QImage::fromData(data);
    if (still.isNull()) return false;
    pictureWidth = still.width();
    pictureHeight = still.height();
    PrepareOffscreen();
    return true;
  }
  isGif = true;
  pictureWidth = layout.width;
  pictureHeight = layout.height;
  if (layout.frames.empty()) {
    Unload();
    return false;
  }
  if (layout.frames.size() == 1) {
    still = QImage::fromData(data, "GIF");
    if (still.isNull()) {
      Unload();
      return false;
    }
  } else {
    auto loaded = std::make_shared<std::vector<Frame>>();
    // Each frame is decoded on its own, without the frames before it; Animate does the composing.
    // A frame Qt cannot decode is left out, so the list can be shorter than the layout's.
    for (const GifFrameBlocks& blocks : layout.frames) {
      const QImage decoded = QImage::fromData(BuildFrameGif(data, layout, blocks), "GIF");
      if (decoded.isNull()) continue;
      loaded->push_back({CutFrame(decoded, blocks),
                         {blocks.left, blocks.top, blocks.width, blocks.height, blocks.delay, blocks.disposal}});
    }
    if (loaded->empty()) {
      Unload();
      return false;
    }
    // From here on the list is const, which lets the animation thread read it without a lock.
    frames = std::move(loaded);
  }
  PrepareOffscreen();
  return true;
}

void CPictureEx::PrepareOffscreen() {
  resize(pictureWidth, pictureHeight);
  std::lock_guard guard(canvas->pictureLock);
  // At least 1 x 1, because a QImage with a zero side is null and cannot be painted on.
  canvas->offscreen = QImage(std::max(pictureWidth, 1), std::max(pictureHeight, 1), QImage::Format_ARGB32_Premultiplied);
  canvas->offscreen.fill(palette().color(QPalette::Window));
  canvas->background = palette().color(QPalette::Button);
}

bool CPictureEx::Draw() {
  if (frames && frames->size() > 1) {
    if (IsAnimating()) return true;
    // Assigning to a std::thread that is still joinable ends the program, so a finished one is
    // joined first.
    if (thread.joinable()) thread.join();
    run = std::make_shared<RunControl>();
    {
      std::lock_guard guard(canvas->pictureLock);
      canvas->framesShown = 0;
    }
    ++liveThreads;
    // The thread gets shares of the data and a window handle, never the widget itself, so it can
    // outlive the control.
    thread = std::thread(&CPictureEx::Animate, frames, canvas, run, Handle());
    return true;
  }
  if (still.isNull()) return false;
  {
    std::lock_guard guard(canvas->pictureLock);
    QPainter dc(&canvas->offscreen);
    dc.drawImage(QRect(0, 0, pictureWidth, pictureHeight), still);
  }
  update();
  return true;
}

// Each round draws the current frame, waits out its delay, then applies its disposal and moves on.
// The position lives in the canvas, so a Draw after a Stop resumes at the frame that was showing.
void CPictureEx::Animate(std::shared_ptr<const std::vector<Frame>> frames, std::shared_ptr<Canvas> canvas,
                         std::shared_ptr<RunControl> control, WindowHandle window) {
  const std::vector<Frame>& list = *frames;
  auto rectOf = [](const Frame& f) { return QRect(f.info.left, f.info.top, f.info.width, f.info.height); };
  auto clear = [&](const QRect& r) {
    QPainter dc(&canvas->offscreen);
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.fillRect(r, canvas->background);
  };
  auto restoreSaved = [&] {
    if (canvas->saved.isNull()) return;
    QPainter dc(&canvas->offscreen);
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.drawImage(canvas->savedRect.topLeft(), canvas->saved);
    canvas->saved = QImage();
  };
  {
    // Finish the disposal an earlier stop left undone.
    std::lock_guard guard(canvas->pictureLock);
    if (canvas->currentFrame >= static_cast<int>(list.size())) canvas->currentFrame = 0;
    const Frame& f = list[canvas->currentFrame];
    if (f.info.disposal == 2) clear(rectOf(f));
    if (f.info.disposal == 3) restoreSaved();
  }
  while (!control->exit.load()) {
    int index;
    int delay;
    {
      std::lock_guard guard(canvas->pictureLock);
      index = canvas->currentFrame;
      const Frame& f = list[index];
      // The area has to be saved before the frame is drawn over it; restoreSaved puts it back
      // after the wait.
      if (f.info.disposal == 3) {
        canvas->savedRect = rectOf(f);
        canvas->saved = canvas->offscreen.copy(canvas->savedRect);
      }
      QPainter dc(&canvas->offscreen);
      dc.drawImage(rectOf(f), f.picture);
      ++canvas->framesShown;
      delay = f.info.delay;
    }
    PostMessage(window, kFrameShownMessage);
    if (control->exit.load()) break;
    {
      // The predicate covers a stop signalled before the wait begins, which would otherwise be
      // missed until the delay had passed.
      std::unique_lock lock(control->lock);
      control->wake.wait_for(lock, std::chrono::milliseconds(FrameWaitMs(delay)),
                             [&] { return control->stopSignalled; });
    }
    // Leaving here skips the disposal and keeps currentFrame, so the block before the loop
    // completes it on the next run.
    if (control->exit.load()) break;
    std::lock_guard guard(canvas->pictureLock);
    const Frame& f = list[index];
    if (f.info.disposal == 2) clear(rectOf(f));
    if (f.info.disposal == 3) restoreSaved();
    canvas->currentFrame = index + 1;
    // After the last frame the loop starts on a cleared picture: with 3 frames, index 2 gives 3,
    // which wraps to 0.
    if (canvas->currentFrame >= static_cast<int>(list.size())) {
      canvas->currentFrame = 0;
      clear(canvas->offscreen.rect());
    }
  }
  // Lowered before finished is set, so after a Stop that joined, the count no longer includes this
  // thread.
  --liveThreads;
  std::lock_guard lock(control->lock);
  control->finished = true;
  control->wake.notify_all();
}

// Does nothing when no thread is held, so repeated calls are harmless. The exit flag ends the
// loop, while stopSignalled under the lock cuts short a frame's wait.
void CPictureEx::Stop() {
  if (!thread.joinable()) return;
  run->exit = true;
  std::unique_lock lock(run->lock);
  run->stopSignalled = true;
  run->wake.notify_all();
  const bool ended =
      run->wake.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [&] { return run->finished; });
  // Animate needs this lock to return from its last lines, so it is released before the join.
  lock.unlock();
  if (ended)
    thread.join();
  else
    thread.detach();  // it holds its own share of the pictures and ends on its own
  run.reset();
}

bool CPictureEx::IsAnimating() const {
  if (!run) return false;
  std::lock_guard lock(run->lock);
  return !run->finished;
}

void CPictureEx::Unload() {
  // Stopping comes first, while run and thread still describe the current animation.
  Stop();
  still = QImage();
  frames.reset();
  // A fresh canvas: a thread left behind by a stop keeps the old one.
  canvas = std::make_shared<Canvas>();
  canvas->background = Qt::white;
  isGif = false;
  pictureWidth = pictureHeight = 0;
  paintRect = QRect();
}

std::vector<CPictureEx::FrameInfo> CPictureEx::Frames() const {
  std::vector<FrameInfo> out;
  if (frames)
    for (const Frame& f : *frames) out.push_back(f.info);
  return out;
}

QImage CPictureEx::FramePicture(int i) const {
  if (!frames || i < 0 || i >= static_cast<int>(frames->size())) return {};
  return (*frames)[i].picture;
}

int CPictureEx::FramesShown() const {
  std::lock_guard guard(canvas->pictureLock);
  return canvas->framesShown;
}

QImage CPictureEx::Snapshot() const {
  std::lock_guard guard(canvas->pictureLock);
  return canvas->offscreen.copy();
}

std::intptr_t CPictureEx::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == kFrameShownMessage) {
    update();
    return 0;
  }
  return MessageWidget::OnWindowMessage(id, wParam, lParam);
}

void CPictureEx::paintEvent(QPaintEvent*) {
  QPainter window(this);
  // Held for the whole copy, so the window never shows a half-composed frame.
  std::lock_guard guard(canvas->pictureLock);
  if (canvas->offscreen.isNull()) return;
  if (paintRect.isEmpty())
    window.drawImage(0, 0, canvas->offscreen);
  else
    window.drawImage(QPoint(0, 0), canvas->offscreen, paintRect);
}
