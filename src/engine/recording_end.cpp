// The end of a recording: every picture shown and the sound played out after
// the file was read. The read thread, the video decoder and the event thread
// each look for it; the first to see it declares it.
#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/video_state.h"

using namespace engine_wide;

bool VideoComplete(VideoState* vs) {
  if (!vs->HasVideo()) return true;
  // The frame-threaded decoder holds several pictures after its last
  // packet: they must all have been given out and shown.
  {
    std::lock_guard guard(vs->pictureLock);
    if (!vs->videoDrained.load() || vs->pictureCount != 0) return false;
  }
  return vs->videoQueue.PacketCount() == 0;
}

bool RecordingComplete(VideoState* vs) {
  // The demuxer has nothing more to give and the decoders are drained: the
  // recording has ended, however far the pictures came and whatever its
  // stated duration (a file cut short, one whose pictures cannot be
  // decoded, or tables that point past its end would otherwise be waited on
  // for ever).
  if (!vs->readAtEnd.load() || !VideoComplete(vs)) return false;
  const bool withSound = vs->HasAudio() && SpeedHasSound(vs->speed.load());
  return !withSound || vs->audioQueue.ByteSize() == 0;
}

void DeclareEnd(VideoState* vs, double now) {
  if (vs->ended.exchange(1)) return;
  vs->endedAt = now;
  endReached = 1;
  WakeEngine();
}
