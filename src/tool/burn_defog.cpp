#include "tool/burn_defog.h"

#include <algorithm>
#include <cstdlib>
#include <opencv2/core.hpp>

extern "C" {
#include <libswscale/swscale.h>
}

#include "imagetools/defog.h"

namespace {

constexpr int kMaxWorkers = 16, kDefaultWorkers = 8;

// One worker's conversions: decoded -> BGR at the clip's size -> defogged ->
// the encoder's form.
class DefogConverter {
 public:
  DefogConverter(int width, int height, AVColorRange range, int strength)
      : width(width), height(height), range(range), strength(strength) {}
  ~DefogConverter() {
    sws_freeContext(toBgr);
    sws_freeContext(fromBgr);
  }
  DefogConverter(const DefogConverter&) = delete;
  DefogConverter& operator=(const DefogConverter&) = delete;

  BurnFrame Run(const AVFrame* decoded, QString* error) {
    BurnFrame out(av_frame_alloc());
    if (!out) {
      *error = "out of memory";
      return nullptr;
    }
    out->format = AV_PIX_FMT_YUV420P;
    out->width = width;
    out->height = height;
    out->color_range = range;
    if (av_frame_get_buffer(out.get(), 0) < 0) {
      *error = "out of memory";
      return nullptr;
    }
    bgr.resize(std::size_t(width) * height * 3);
    toBgr = sws_getCachedContext(toBgr, decoded->width, decoded->height, AVPixelFormat(decoded->format), width,
                                 height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    fromBgr = sws_getCachedContext(fromBgr, width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!toBgr || !fromBgr) {
      *error = "the picture cannot be converted";
      return nullptr;
    }
    SetOutputRange(fromBgr, range == AVCOL_RANGE_JPEG);
    std::uint8_t* planes[1] = {bgr.data()};
    int strides[1] = {width * 3};
    sws_scale(toBgr, decoded->data, decoded->linesize, 0, decoded->height, planes, strides);
    const cv::Mat picture(height, width, CV_8UC3, bgr.data());
    const cv::Mat result = DefogTo8Bit(Defog(picture, strength));
    if (result.empty() || !result.isContinuous()) {
      *error = "the picture cannot be defogged";
      return nullptr;
    }
    const std::uint8_t* source[1] = {result.data};
    sws_scale(fromBgr, source, strides, 0, height, out->data, out->linesize);
    return out;
  }

 private:
  const int width, height;
  const AVColorRange range;
  const int strength;
  SwsContext* toBgr = nullptr;
  SwsContext* fromBgr = nullptr;
  std::vector<std::uint8_t> bgr;
};

}  // namespace

int DefogWorkers() {
  if (const char* given = std::getenv("ROAVIX_BURN_THREADS")) {
    const int n = std::atoi(given);
    if (n >= 1 && n <= kMaxWorkers) return n;
  }
  const int cores = int(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kDefaultWorkers);
}

DefogPool::DefogPool(int width, int height, AVColorRange range, int strength, int workers)
    : width(width), height(height), range(range), strength(strength),
      capacity(std::size_t(std::clamp(workers, 1, kMaxWorkers)) + 1) {
  // With several workers each defogs its picture on its own thread: the
  // pictures side by side keep the cores busier than OpenCV's split of one
  // picture, which waits at every step for its slowest part.
  if (capacity > 2) cv::setNumThreads(1);
  for (std::size_t k = 0; k + 1 < capacity; ++k) threads.emplace_back([this] { Work(); });
}

DefogPool::~DefogPool() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
    todo.clear();
  }
  wake.notify_all();
  for (std::thread& t : threads) t.join();
}

bool DefogPool::Put(const AVFrame* decoded) {
  auto job = std::make_shared<Job>();
  job->in.reset(av_frame_clone(decoded));
  if (!job->in) return false;
  order.push_back(job);
  {
    std::lock_guard<std::mutex> hold(lock);
    todo.push_back(std::move(job));
  }
  wake.notify_one();
  return true;
}

BurnFrame DefogPool::Take(QString* error) {
  if (order.empty()) {
    *error = "no picture to defog";
    return nullptr;
  }
  std::shared_ptr<Job> job = order.front();
  order.pop_front();
  std::unique_lock<std::mutex> hold(lock);
  finished.wait(hold, [&] { return job->done; });
  if (!job->out) *error = job->error;
  return std::move(job->out);
}

void DefogPool::Work() {
  DefogConverter converter(width, height, range, strength);
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    wake.wait(hold, [&] { return stopping || !todo.empty(); });
    if (stopping) return;
    std::shared_ptr<Job> job = std::move(todo.front());
    todo.pop_front();
    hold.unlock();
    QString error;
    BurnFrame out = converter.Run(job->in.get(), &error);
    job->in.reset();
    hold.lock();
    job->out = std::move(out);
    job->error = error;
    job->done = true;
    finished.notify_all();
  }
}
