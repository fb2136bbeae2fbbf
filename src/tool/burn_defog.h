#pragma once
// The defog of a burned clip's pictures, several at once: decoded pictures
// go in, in order, and come out in the same order defogged (8-bit YUV 4:2:0
// at the clip's size), each made by one of a few worker threads. A picture's
// defog takes about 50 bytes a pixel of working memory, so the workers are
// few and the pictures in the pool at most one more than they.
//
// The workers: one a core, at most 8; ROAVIX_BURN_THREADS in the
// environment (1..16) sets their number, and 1 defogs one picture at a time
// (with OpenCV's own threads within the picture).
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tool/burn_pictures.h"

// The workers a pool takes by default or from ROAVIX_BURN_THREADS.
int DefogWorkers();

class DefogPool {
 public:
  // strength: 1..15.
  DefogPool(int width, int height, AVColorRange range, int strength, int workers = DefogWorkers());
  ~DefogPool();
  DefogPool(const DefogPool&) = delete;
  DefogPool& operator=(const DefogPool&) = delete;

  // True when Put must wait for a Take first.
  bool Full() const { return order.size() >= capacity; }
  bool Empty() const { return order.empty(); }
  // Queues a picture (holding a new reference to it); false when there is
  // no memory for it.
  bool Put(const AVFrame* decoded);
  // The oldest picture queued, defogged, once it is; null with error set
  // when it could not be.
  BurnFrame Take(QString* error);

 private:
  struct Job {
    BurnFrame in, out;
    QString error;
    bool done = false;
  };
  void Work();

  const int width, height;
  const AVColorRange range;
  const int strength;
  const std::size_t capacity;
  std::deque<std::shared_ptr<Job>> order;  // the caller's, in picture order
  // Shared with the workers, under lock.
  std::mutex lock;
  std::condition_variable wake, finished;
  std::deque<std::shared_ptr<Job>> todo;
  bool stopping = false;
  std::vector<std::thread> threads;
};
