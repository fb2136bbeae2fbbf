/*
 * Exercises a packet queue directly, without opening a recording: its packet and byte counts, the
 * order in which packets come out, and what a reader gets once the queue is empty or aborted. The
 * fixture prepares the shared flush packet before Init, because a newly set-up queue already holds
 * it. Tests that need an empty queue therefore call Flush first. The last test turns to the
 * picture ring of VideoState and checks that its read index wraps after two steps.
 */
#include "engine/packet_queue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine_wide.h"
#include "engine/video_state.h"

namespace {

AVPacket* PayloadPacket(int size) {
  AVPacket* packet = av_packet_alloc();
  av_new_packet(packet, size);
  std::memset(packet->data, 7, size);
  return packet;
}

class PacketQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareFlushPacket();
    queue.Init();
  }
  PacketQueue queue;
  AVPacket out{};
};

TEST_F(PacketQueueTest, StartsWithTheFlushPacketAndCountsOverhead) {
  EXPECT_EQ(queue.PacketCount(), 1);
  EXPECT_EQ(queue.ByteSize(), kPacketOverhead);
  AVPacket* packet = PayloadPacket(100);
  ASSERT_EQ(queue.Put(packet), 0);
  av_packet_free(&packet);
  AVPacket* empty = av_packet_alloc();  // end-of-stream packet
  ASSERT_EQ(queue.Put(empty), 0);
  av_packet_free(&empty);
  // Each entry costs the overhead even without data: flush packet, 100-byte packet and empty
  // packet make three overheads plus 100.
  EXPECT_EQ(queue.ByteSize(), 3 * kPacketOverhead + 100);

  ASSERT_EQ(queue.Get(&out), 1);
  EXPECT_TRUE(IsFlushPacket(&out));
  ASSERT_EQ(queue.Get(&out), 1);
  EXPECT_EQ(out.size, 100);
  EXPECT_EQ(out.data[99], 7);
  av_packet_unref(&out);
  ASSERT_EQ(queue.Get(&out), 1);
  EXPECT_EQ(out.data, nullptr);  // stays an end-of-stream packet
  EXPECT_EQ(out.size, 0);
}

TEST_F(PacketQueueTest, AudioReaderNeverWaits) {
  queue.kind = QueueKindAudio;
  queue.Flush();
  engine_wide::endReached = 0;
  EXPECT_EQ(queue.Get(&out), 0);
  engine_wide::endReached = 1;
  EXPECT_EQ(queue.Get(&out), -1);
}

TEST_F(PacketQueueTest, AbortRefusesReadersThoughPacketsRemain) {
  AVPacket* packet = PayloadPacket(10);
  queue.Put(packet);
  av_packet_free(&packet);
  queue.Abort();
  EXPECT_EQ(queue.Get(&out), -1);
  // The flush packet from Init and the payload packet are both still queued.
  EXPECT_EQ(queue.PacketCount(), 2);
}

TEST_F(PacketQueueTest, AbortWakesAWaitingVideoReader) {
  queue.kind = QueueKindVideo;
  queue.Flush();
  // Differs from anything the test expects of Get, so -1 can only come from the woken reader.
  int result = 99;
  std::thread reader([&] { result = queue.Get(&out); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  queue.Abort();
  reader.join();
  EXPECT_EQ(result, -1);
}

TEST_F(PacketQueueTest, FlushLeavesTheFlushTextAlone) {
  queue.Flush();
  EXPECT_EQ(queue.PacketCount(), 0);
  EXPECT_EQ(queue.ByteSize(), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(FlushPacket.data), "FLUSH");
}

TEST(PictureQueueTest, TwoNextPicturesComeBackToTheSameSlot) {
  VideoState vs;
  vs.pictureCount = 2;
  const int start = vs.pictureReadIndex;
  NextPicture(&vs);
  EXPECT_NE(vs.pictureReadIndex, start);
  NextPicture(&vs);
  EXPECT_EQ(vs.pictureReadIndex, start);
  EXPECT_EQ(vs.pictureCount, 0);
}

}  // namespace
