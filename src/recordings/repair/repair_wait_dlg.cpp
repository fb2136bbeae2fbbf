#include "recordings/repair/repair_wait_dlg.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <system_error>

#include "platform/command_ids.h"
#include "platform/dialogs.h"
#include "platform/native_path.h"
#include "skin/controls/colour_ops.h"
#include "skin/controls/picture_ex.h"
#include "skin/local_strings.h"

namespace {

// The worker's reports to the dialog (posted; wParam: the percentage).
constexpr int kMsgRepairProgress = QEvent::User + 0x0600;
constexpr int kMsgRepairEnded = QEvent::User + 0x0601;

}  // namespace

// Keeps the cancel flag and posts each new percentage to the dialog; a post
// to a dialog that is gone is dropped.
class RepairWaitDlg::WorkerProgress : public RepairProgress {
 public:
  WorkerProgress(RepairControl& control, WindowHandle dialog) : control(control), dialog(dialog) {}
  void SetProgress(int percent) override {
    // last starts at -1, so a first report of 0 is still posted; the reports 30, 30, 31 post two
    // messages.
    if (percent == last) return;
    last = percent;
    control.SetProgress(percent);
    PostMessage(dialog, kMsgRepairProgress, percent);
  }
  bool CancelRequested() const override { return control.CancelRequested(); }

 private:
  RepairControl& control;
  const WindowHandle dialog;
  int last = -1;
};

RepairWaitDlg::RepairWaitDlg(QWidget* owner, const QString& path, std::uint16_t language, Worker worker)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      MessageTarget(this),
      path(NativePath(path).toStdString()),
      language(language),
      worker(worker ? std::move(worker) : Worker(RepairRecording)) {
  setModal(true);
  setWindowTitle(QStringLiteral("Roavix"));
  label = new QLabel(this);
  label->setObjectName(QString::number(ID_REPAIR_TEXT));
  label->setWordWrap(true);
  picture = new CPictureEx(this);
  picture->setObjectName(QString::number(ID_REPAIR_PICTURE));
  progress = new QProgressBar(this);
  progress->setObjectName(QString::number(ID_REPAIR_PROGRESS));
  progress->setRange(0, 100);
  progress->setValue(0);
  progress->setTextVisible(false);

  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addWidget(label, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(progress);
  setFixedWidth(360);

  // The skin's base colour for the bar, a light tint of it behind everything.
  const QColor base = ToQColor(baseColor());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor::fromHsl(base.hslHue(), base.hslSaturation() / 3, 235));
  colours.setColor(QPalette::Highlight, base);
  setPalette(colours);
  setAutoFillBackground(true);

  closeTimer = new QTimer(this);
  closeTimer->setSingleShot(true);
  closeTimer->setInterval(kCloseTimerMs);
  connect(closeTimer, &QTimer::timeout, this, [this] { Finish(); });
}

// The worker uses path, job and control through this, and destroying a joinable std::thread
// terminates the program, so the join must come before the members go.
RepairWaitDlg::~RepairWaitDlg() {
  control.RequestCancel();
  JoinWorker();
  picture->Stop();
}

bool RepairWaitDlg::event(QEvent* e) {
  if (DispatchWindowMessage(e)) return true;
  return QDialog::event(e);
}

void RepairWaitDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog that is hidden and shown again gets another show event; a second Start would assign
  // over a running thread, which terminates the program.
  if (!started) {
    started = true;
    Start();
  }
}

void RepairWaitDlg::Start() {
  label->setText(LoadLocalString(kLabelString, language));
  progress->setValue(0);
  // A picture that does not load only costs the animation; the repair starts all the same.
  if (picture->LoadResource(kAnimationPicture)) {
    picture->setFixedSize(picture->PictureSize());
    picture->Draw();
  }
  StartWorker();
}

// The previous thread must be joined before this is called, as OfferRestore does.
void RepairWaitDlg::StartWorker() {
  const WindowHandle self = Handle();
  // When no thread can be created, Finish is queued instead of called, because this may still run
  // inside showEvent. result is then still 0, so the dialog ends as rejected.
  try {
    thread = std::thread([this, self] {
      WorkerProgress reporter(control, self);
      worker(path, job, reporter, std::time(nullptr));
      if (job.result == kRepairDone) {
        // Let the full bar be seen; a close during the pause ends it early.
        for (int waited = 0; waited < kFinishedPauseMs && !control.CancelRequested(); waited += 10)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      result.store(job.result, std::memory_order_release);
      // After a cancel no end message is needed: Finish or the destructor asked for it and is
      // already waiting in JoinWorker.
      if (!control.CancelRequested()) PostMessage(self, kMsgRepairEnded);
    });
  } catch (const std::system_error&) {
    // No worker: nothing was touched.
    QTimer::singleShot(0, this, [this] { Finish(); });
  }
}

std::intptr_t RepairWaitDlg::OnWindowMessage(int id, WParam wParam, LParam) {
  if (id == kMsgRepairProgress) {
    progress->setValue(static_cast<int>(wParam));
  } else if (id == kMsgRepairEnded) {
    // False covers a finished repair, a No and a failed restore, and closes the dialog shortly
    // after. On true a new worker runs and will post its own end message.
    if (!OfferRestore()) closeTimer->start();
  }
  return 0;
}

bool RepairWaitDlg::OfferRestore() {
  JoinWorker();
  // The question is asked once per dialog, so a second failed repair closes it instead of asking
  // again.
  if (job.result == kRepairDone || !job.restorable || restoreOffered) return false;
  restoreOffered = true;
  const QString name = QFile::decodeName(path.filename().c_str());
  const QString backup = QFile::decodeName(RepairBackupPath(path).filename().c_str());
  const QString question = LoadLocalString(kRestoreString, language).arg(name, backup);
  if (AppDialogs().MessageBox(question, MessageButtons::YesNo, this) != IDYES) return false;
  const RepairRestoreResult restored = RestoreOriginal(path);
  if (!restored.restored) {
    AppDialogs().MessageBox(QString::fromStdString(restored.message), MessageButtons::Ok, this);
    return false;
  }
  // Clears what the first run left, so that Result() cannot report it while the second one works.
  job = RepairJob{};
  result.store(0, std::memory_order_release);
  progress->setValue(0);
  StartWorker();
  return true;
}

// Blocks the UI thread until the worker returns. Repeated calls do nothing, as a joined or never
// started thread is not joinable.
void RepairWaitDlg::JoinWorker() {
  if (thread.joinable()) thread.join();
}

void RepairWaitDlg::Finish() {
  // A worker that has written the file only waits out its pause: cancelling
  // it keeps the result.
  control.RequestCancel();
  // The join comes before Result() below, so the code passed to done() is the worker's final one.
  JoinWorker();
  closeTimer->stop();
  picture->Stop();
  done(Result() == kRepairDone ? QDialog::Accepted : QDialog::Rejected);
}

void RepairWaitDlg::closeEvent(QCloseEvent* e) {
  // The close box and Alt+F4: cancel, wait for the worker, end with its result.
  e->ignore();
  // A close event that arrives once done() has hidden the dialog must not finish it again.
  if (isVisible()) Finish();
}

void RepairWaitDlg::keyPressEvent(QKeyEvent* e) {
  // Enter and Escape do not end this dialog.
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // QDialog would reject on Escape and press a default button on Enter; a plain reject would
    // bypass the cancel and join in Finish.
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}
