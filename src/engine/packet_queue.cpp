/*
 * Passes compressed packets from the read thread to a decoder through a linked list under one
 * mutex. Put appends and wakes a reader, Get takes the head, and after Abort readers get -1 until
 * Init runs again. The flush marker is known by its data address, so it is copied as it is and
 * never unreferenced.
 */
#include "engine/packet_queue.h"

#include "engine/engine_wide.h"

namespace {
char flushText[] = "FLUSH";
}

AVPacket FlushPacket{};

void PrepareFlushPacket() {
  FlushPacket = AVPacket{};
  FlushPacket.data = reinterpret_cast<std::uint8_t*>(flushText);
  FlushPacket.size = 0;
  FlushPacket.stream_index = -1;
  FlushPacket.pts = FlushPacket.dts = AV_NOPTS_VALUE;
}

void PacketQueue::Init() {
  // Outside the block below, because Flush takes the same non-recursive lock.
  Flush();
  {
    std::lock_guard guard(lock);
    kind = -1;
    abortRequest = 0;
  }
  Put(&FlushPacket);
}

int PacketQueue::Put(AVPacket* packet) {
  auto* node = new (std::nothrow) PacketNode;
  if (!node) return -1;
  if (IsFlushPacket(packet)) {
    node->packet = *packet;
  } else if (!packet->data && packet->size == 0) {
    // End-of-stream packets carry no payload and must stay without one.
    node->packet = *packet;
    node->packet.buf = nullptr;
    node->packet.side_data = nullptr;
    node->packet.side_data_elems = 0;
    av_packet_unref(packet);
  } else {
    node->packet = AVPacket{};
    // Takes over a reference-counted payload, or copies one that is not.
    if (av_packet_ref(&node->packet, packet) < 0) {
      delete node;
      return -1;
    }
    av_packet_unref(packet);
  }
  std::lock_guard guard(lock);
  if (last)
    last->next = node;
  else
    first = node;
  last = node;
  ++packetCount;
  // A 1000-byte packet counts 1080 and an empty one still 80, so a byteSize of 0 means an empty
  // queue.
  byteSize += node->packet.size + kPacketOverhead;
  signal.notify_one();
  return 0;
}

int PacketQueue::Get(AVPacket* packet) {
  std::unique_lock guard(lock);
  for (;;) {
    if (abortRequest) return -1;
    if (PacketNode* node = first) {
      first = node->next;
      if (!first) last = nullptr;
      --packetCount;
      byteSize -= node->packet.size + kPacketOverhead;
      *packet = node->packet;
      delete node;
      return 1;
    }
    // The audio callback must not block, so it gets 0 for nothing yet, or -1 once the recording
    // has ended.
    if (kind == QueueKindAudio) return engine_wide::endReached.load() ? -1 : 0;
    signal.wait(guard);
  }
}

void PacketQueue::Flush() {
  std::lock_guard guard(lock);
  for (PacketNode* node = first; node;) {
    PacketNode* next = node->next;
    if (!IsFlushPacket(&node->packet)) av_packet_unref(&node->packet);
    delete node;
    node = next;
  }
  first = last = nullptr;
  packetCount = 0;
  byteSize = 0;
}

void PacketQueue::Abort() {
  std::lock_guard guard(lock);
  abortRequest = 1;
  signal.notify_all();
}

int PacketQueue::ByteSize() {
  std::lock_guard guard(lock);
  return byteSize;
}

int PacketQueue::PacketCount() {
  std::lock_guard guard(lock);
  return packetCount;
}
