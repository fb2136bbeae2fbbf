#pragma once
// A bounded-by-its-reader queue of compressed packets from the read thread to
// one decoder. The video reader waits for a packet; the audio reader (inside
// the audio device's callback) never waits.
extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}
#include <atomic>
#include <condition_variable>
#include <mutex>

inline constexpr int QueueKindVideo = 0;
inline constexpr int QueueKindAudio = 1;
// Counted for every queued packet on top of its payload.
inline constexpr int kPacketOverhead = 80;

// Marks where packets of a new position begin; recognised by its payload
// pointer. Set up once by the engine start.
extern AVPacket FlushPacket;
void PrepareFlushPacket();
inline bool IsFlushPacket(const AVPacket* packet) { return packet->data == FlushPacket.data; }

struct PacketNode {
  AVPacket packet;
  PacketNode* next = nullptr;
};

struct PacketQueue {
  // guarded by lock
  int kind = -1;
  PacketNode* first = nullptr;
  PacketNode* last = nullptr;
  int packetCount = 0;
  int byteSize = 0;
  std::atomic<int> abortRequest{0};  // set under lock; read without it by waiters of other locks
  std::mutex lock;
  std::condition_variable signal;

  // Clears the queue and queues the FlushPacket, so its decoder starts by
  // resetting itself.
  void Init();
  // 0, or -1 when the payload could not be copied or no node made (the caller
  // keeps the packet). On success the queue owns the payload.
  int Put(AVPacket* packet);
  // 1 with a packet (the caller owns its payload), 0 with none (audio only),
  // -1 when aborted (audio: also once the recording has ended).
  int Get(AVPacket* packet);
  void Flush();
  void Abort();
  int ByteSize();
  int PacketCount();
  ~PacketQueue() { Flush(); }
};
