#include "encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "road_scene.h"

namespace {

// Every option that changes the encode must appear here, or two different encodes would share a
// file. The defaults give encode-v2-5.00s-b0-r24000000-h0.mkv; open groups and the road scene add
// a suffix only when set.
QString CacheName(const EncodeOptions& o) {
  // Bump the version when the encode commands change.
  return QString("encode-v2-%1s-b%2%5-r%3-h%4%6.mkv")
      .arg(o.seconds, 0, 'f', 2)
      .arg(o.bPictures ? 2 : 0)
      .arg(o.videoBitrate)
      .arg(o.hueShift)
      .arg(o.openGop ? "-open" : "")
      .arg(o.scene == Scene::kRoad ? "-road" : "");
}

// Splits an avcC record into its first SPS and PPS.
bool ParseAvcC(const uint8_t* p, int n, QByteArray* sps, QByteArray* pps) {
  // Five fixed bytes, the SPS count and the PPS count make seven, the least a record can have.
  if (n < 7 || p[0] != 1) return false;
  int at = 6;
  const int spsCount = p[5] & 0x1f;
  for (int i = 0; i < spsCount; ++i) {
    if (at + 2 > n) return false;
    const int len = (p[at] << 8) | p[at + 1];
    if (at + 2 + len > n) return false;
    // Only the first set is kept, but the others must still be stepped over to reach the PPS count
    // behind them.
    if (i == 0) *sps = QByteArray(reinterpret_cast<const char*>(p + at + 2), len);
    at += 2 + len;
  }
  if (at + 1 > n) return false;
  const int ppsCount = p[at++];
  for (int i = 0; i < ppsCount; ++i) {
    if (at + 2 > n) return false;
    const int len = (p[at] << 8) | p[at + 1];
    if (at + 2 + len > n) return false;
    if (i == 0) *pps = QByteArray(reinterpret_cast<const char*>(p + at + 2), len);
    at += 2 + len;
  }
  return !sps->isEmpty() && !pps->isEmpty();
}

}  // namespace

QString EncodeToCache(const EncodeOptions& o, const QString& cacheDir, QString* error) {
  QDir().mkpath(cacheDir);
  const QString path = QDir(cacheDir).filePath(CacheName(o));
  if (QFileInfo(path).size() > 0) return path;

  // An open-group recording drops the first group of pictures.
  const double groupSeconds = kGroupPictures * 1001.0 / 30000.0;
  const QString seconds = QString::number(o.seconds + (o.openGop ? groupSeconds : 0.0), 'f', 3);
  const QString rate = QString::number(o.videoBitrate);
  QStringList video;
  QString videoChain;
  // Tests run side by side and may make the same encode at once: each
  // process works on files of its own and the finished encode takes the
  // cache's name atomically (the same options give an equivalent encode).
  const QString own = QString(".%1").arg(QCoreApplication::applicationPid());
  const QString frames = path + own + ".frames.yuv";
  if (o.scene == Scene::kRoad) {
    // The drawn loop of pictures, read again and again; light noise as a
    // camera's sensor gives, and the bits it costs keep the sizes up.
    if (!WriteRoadFrames(frames, error)) return {};
    video = {"-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1920x1080",
             "-framerate", "30000/1001", "-i", frames};
    const QString hue = o.hueShift != 0 ? QString("hue=h=%1,").arg(o.hueShift) : QString();
    videoChain = "[0:v]" + hue + "noise=alls=10:allf=t[v];";
  } else {
    // Moving test pattern plus per-frame noise, so that every picture costs
    // real bits.
    video = {"-f", "lavfi", "-i",
             QString("testsrc2=size=1920x1080:rate=30000/1001,hue=h=%1,noise=alls=20:allf=t").arg(o.hueShift)};
    videoChain = "[0:v]null[v];";
  }
  // A tone plus noise faded in, which the AAC encoder codes as steady
  // channel-pair frames.
  QString x264 = QString("cabac=1:ref=1:weightp=0:8x8dct=0:keyint=%1:min-keyint=%1:scenecut=0").arg(kGroupPictures);
  x264 += o.bPictures ? ":bframes=2:b-adapt=0:b-pyramid=0" : ":bframes=0";
  if (o.openGop) x264 += ":open-gop=1";
  const QString tmp = path + own + ".part.mkv";
  QStringList args = QStringList{"-v", "error", "-nostdin", "-y"} + video;
  args += {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
           "-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.25:sample_rate=48000:seed=7",
           "-filter_complex",
           videoChain + "[1:a][2:a]amix=inputs=2,afade=t=in:d=0.5,aformat=channel_layouts=stereo[a]",
           "-map", "[v]", "-map", "[a]", "-t", seconds,
           "-c:v", "libx264", "-preset", "ultrafast", "-profile:v", "main",
           "-b:v", rate, "-maxrate", rate, "-bufsize", rate, "-x264-params", x264,
           "-c:a", "aac", "-b:a", "128k", "-ar", "48000", "-ac", "2", "-cutoff", "16000",
           "-aac_pns", "0", "-flags:a", "+bitexact",
           "-f", "matroska", tmp};
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  ffmpeg.start("ffmpeg", args);
  const bool made = ffmpeg.waitForStarted() && ffmpeg.waitForFinished(-1) &&
                    ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
  QFile::remove(frames);
  if (!made) {
    *error = "ffmpeg could not make the encode (is ffmpeg with libx264 installed?)";
    QFile::remove(tmp);
    return {};
  }
  if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(tmp);
    *error = "cannot store the encode at " + path;
    return {};
  }
  return path;
}

// Packets are appended to the lists in media, so it should come in empty.
bool ReadEncoded(const QString& path, EncodedMedia* media, QString* error) {
  AVFormatContext* ctx = nullptr;
  const QByteArray name = QFile::encodeName(path);
  if (avformat_open_input(&ctx, name.constData(), nullptr, nullptr) < 0) {
    *error = "cannot open the encode " + path;
    // Nothing to close here: a failed open frees the context itself.
    return false;
  }
  bool ok = avformat_find_stream_info(ctx, nullptr) >= 0;
  const int v = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int a = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (!ok || v < 0 || a < 0) {
    *error = "the encode lacks its video or audio stream";
    avformat_close_input(&ctx);
    return false;
  }
  const AVCodecParameters* vp = ctx->streams[v]->codecpar;
  const AVCodecParameters* ap = ctx->streams[a]->codecpar;
  if (!ParseAvcC(vp->extradata, vp->extradata_size, &media->sps, &media->pps)) {
    *error = "the encode carries no H.264 parameter sets";
    avformat_close_input(&ctx);
    return false;
  }
  media->audioConfig = QByteArray(reinterpret_cast<const char*>(ap->extradata), ap->extradata_size);
  media->videoTimeBase = av_q2d(ctx->streams[v]->time_base);
  media->audioTimeBase = av_q2d(ctx->streams[a]->time_base);
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(ctx, pkt) >= 0) {
    if (pkt->stream_index == v || pkt->stream_index == a) {
      EncodedPacket out;
      // A deep copy, since the unref below releases the packet's buffer.
      out.data = QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size);
      out.pts = pkt->pts;
      // Packets without a decode time take their presentation time.
      out.dts = pkt->dts == AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
      out.key = pkt->flags & AV_PKT_FLAG_KEY;
      (pkt->stream_index == v ? media->video : media->audio).push_back(std::move(out));
    }
    // Needed for packets of other streams as well, before the next read reuses pkt.
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&ctx);
  if (media->video.empty()) {
    *error = "the encode holds no video";
    return false;
  }
  return true;
}
