#pragma once
// What the main view's inputs reach beyond the list: playback and the
// snapshot. The view owns one of each; the controllers plug in through
// CChildView::SetPlayback and SetSnapshot.
#include <QPoint>
#include <cstdint>

#include "app/listing/recording_listing.h"

class RecordingList;

class IViewPlayback : public IListingPlayback {
 public:
  virtual bool IsOpen() const = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void TogglePlay() = 0;
  virtual void StepFrame() = 0;
  virtual void PlayPrevious() = 0;
  virtual void PlayNext() = 0;
  // The rate sliders: step 0..6; applied at the end of a drag.
  virtual void SetSpeedStep(int step, bool apply) = 0;
  // End of a progress drag: position within the slider's range.
  virtual void Seek(int position) = 0;
  // End of a volume drag: 0..128.
  virtual void SetVolume(int position) = 0;
  // TIMER_PLAYBACK_TICK.
  virtual void Tick() = 0;
  // WM_PLAYBACK_ERROR with its wParam.
  virtual void OnPlaybackError(int code) = 0;
  // The view is being destroyed: close what is open.
  virtual void Shutdown() = 0;
  // The open recording's position and length; -1 when nothing is open.
  virtual std::int64_t PositionUs() const { return -1; }
  virtual std::int64_t DurationUs() const { return -1; }
  // Where a second of a recording lies along the progress slider (0..1);
  // -1 when the slider does not cover that recording.
  virtual double ProgressFractionOf(const QString& key, std::int64_t positionUs) const {
    (void)key;
    (void)positionUs;
    return -1;
  }
  // A channel covers the monitor.
  virtual bool InFullScreen() const { return false; }
};

class IViewSnapshot {
 public:
  virtual ~IViewSnapshot() = default;
  virtual void ShowSnapshotMenu(QPoint globalPos) = 0;
  virtual void SaveSnapshot() = 0;
  virtual void PrintSnapshot() = 0;
  virtual void OpenDefog() = 0;
};

// Until a player is plugged in: opening a row selects it; nothing plays.
class SelectOnlyPlayback : public IViewPlayback {
 public:
  explicit SelectOnlyPlayback(RecordingList& list) : list(list) {}
  QString CurrentKey() const override { return {}; }
  void SetCurrentIndex(int) override {}
  void StopPlayback() override {}
  int OpenRecording(int row) override;
  bool IsOpen() const override { return false; }
  void Play() override {}
  void Pause() override {}
  void TogglePlay() override {}
  void StepFrame() override {}
  void PlayPrevious() override {}
  void PlayNext() override {}
  void SetSpeedStep(int, bool) override {}
  void Seek(int) override {}
  void SetVolume(int) override {}
  void Tick() override {}
  void OnPlaybackError(int) override {}
  void Shutdown() override {}

  int OpenRequests() const { return openRequests; }
  int LastOpenedRow() const { return lastRow; }

 private:
  RecordingList& list;
  int openRequests = 0;
  int lastRow = -1;
};

// Until the snapshot controller is plugged in: nothing happens.
class NoSnapshot final : public IViewSnapshot {
 public:
  void ShowSnapshotMenu(QPoint) override {}
  void SaveSnapshot() override {}
  void PrintSnapshot() override {}
  void OpenDefog() override {}
};
