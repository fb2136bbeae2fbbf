#include "tool/incident_sheet.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/native_path.h"
#include "recordings/map/map_tiles.h"
#include "tool/incident_map.h"

namespace {

constexpr int kRouteMargin = 20;
const QColor kRouteColour(30, 90, 200);
const QColor kPlaceColour(220, 30, 30);

void DrawRoute(QPainter& p, const IncidentSheet& sheet, const std::function<QPointF(double, double)>& at) {
  if (sheet.route.empty()) return;
  QPainterPath path(at(sheet.route[0].first, sheet.route[0].second));
  for (const auto& [lat, lng] : sheet.route) path.lineTo(at(lat, lng));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kRouteColour, 4));
  p.drawPath(path);
  if (sheet.hasPlace) {
    p.setPen(Qt::NoPen);
    p.setBrush(kPlaceColour);
    p.drawEllipse(at(sheet.lat, sheet.lng), 10, 10);
  }
}

// The route alone, filling the box: equal scales east and north (degrees of
// longitude shrink with the latitude), centred.
void DrawOnPlain(QPainter& p, const QRect& box, const IncidentSheet& sheet) {
  if (sheet.route.empty()) return;
  double minLat = 90, maxLat = -90, minLng = 180, maxLng = -180;
  for (const auto& [lat, lng] : sheet.route) {
    minLat = std::min(minLat, lat), maxLat = std::max(maxLat, lat);
    minLng = std::min(minLng, lng), maxLng = std::max(maxLng, lng);
  }
  const double k = std::cos((minLat + maxLat) / 2 * M_PI / 180);
  const double spanX = std::max((maxLng - minLng) * k, 1e-6), spanY = std::max(maxLat - minLat, 1e-6);
  const double scale = std::min((box.width() - 2 * kRouteMargin) / spanX, (box.height() - 2 * kRouteMargin) / spanY);
  DrawRoute(p, sheet, [&](double lat, double lng) {
    return QPointF(box.center().x() + ((lng - minLng) * k - spanX / 2) * scale,
                   box.center().y() - ((lat - minLat) - spanY / 2) * scale);
  });
}

// The route over the map's tiles, with the tiles' attribution in the
// corner as the map panel shows it.
void DrawOnMap(QPainter& p, const RouteMap& map, const QRect& box, const IncidentSheet& sheet) {
  p.save();
  p.setClipRect(box);
  p.fillRect(box, QColor(242, 242, 242));
  for (const RouteMap::Tile& tile : map.tiles) p.drawImage(box.topLeft() + tile.at, tile.image);
  DrawRoute(p, sheet, [&](double lat, double lng) { return box.topLeft() + map.At(lat, lng); });
  const QFont font("DejaVu Sans", 6);
  p.setFont(font);
  const QSize size = QFontMetrics(font, p.device()).size(0, kMapAttribution) + QSize(12, 4);
  const QRect text(box.right() + 1 - size.width(), box.bottom() + 1 - size.height(), size.width(), size.height());
  p.fillRect(text, QColor(255, 255, 255, 200));
  p.setPen(Qt::black);
  p.drawText(text, Qt::AlignCenter, kMapAttribution);
  p.restore();
}

}  // namespace

QImage PictureAt(const QString& path, double seconds, QString* error) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, NativePath(path).constData(), nullptr, nullptr) < 0) {
    *error = "cannot be opened";
    return {};
  }
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(raw, [](AVFormatContext* c) {
    avformat_close_input(&c);
  });
  const AVCodec* codec = nullptr;
  const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (video < 0 || !codec) {
    *error = "no video";
    return {};
  }
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(avcodec_alloc_context3(codec),
                                                                      [](AVCodecContext* c) { avcodec_free_context(&c); });
  AVStream* stream = raw->streams[video];
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    *error = "the video cannot be decoded";
    return {};
  }
  const std::int64_t target = av_rescale_q(std::int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
  av_seek_frame(raw, video, target, AVSEEK_FLAG_BACKWARD);
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  QImage picture;
  auto take = [&]() {
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      const std::int64_t pts = frame->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE && pts < target) continue;
      QImage image(frame->width, frame->height, QImage::Format_RGB888);
      SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!sws) return false;
      uint8_t* planes[1] = {image.bits()};
      const int strides[1] = {int(image.bytesPerLine())};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
      sws_freeContext(sws);
      picture = image;
      return true;
    }
    return false;
  };
  bool done = false;
  while (!done && av_read_frame(raw, packet.get()) >= 0) {
    if (packet->stream_index == video && avcodec_send_packet(decoder.get(), packet.get()) >= 0) done = take();
    av_packet_unref(packet.get());
  }
  if (!done) {
    avcodec_send_packet(decoder.get(), nullptr);
    take();
  }
  if (picture.isNull()) *error = "no picture at that second";
  return picture;
}

QByteArray IncidentSheetPdf(const IncidentSheet& sheet) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setTitle("Incident sheet " + sheet.moment);
    pdf.setCreator("roavix-tool");
    QPainter p(&pdf);
    const int w = pdf.width(), margin = 0;
    int y = 0;
    auto line = [&](const QString& text, int points, bool bold = false, bool mono = false) {
      QFont f(mono ? "DejaVu Sans Mono" : "DejaVu Sans", points);
      f.setBold(bold);
      // No ligatures: a hash copied from the sheet must read as written.
      f.setStyleStrategy(QFont::PreferNoShaping);
      p.setFont(f);
      const QRect r = p.boundingRect(QRect(margin, y, w, 10000), Qt::TextWordWrap, text);
      p.drawText(r, Qt::TextWordWrap, text);
      y = r.bottom() + points * 150 / 144;
    };
    line("Incident sheet", 18, true);
    line(QString("Moment: %1 (camera clock)%2").arg(sheet.moment, sheet.utc.isEmpty() ? "" : ", GPS time " + sheet.utc), 10);
    line(QString("Recording: %1, second %2").arg(sheet.recording).arg(sheet.second), 10);
    line(sheet.hasPlace ? QString("Position: %1, %2   Speed: %3 km/h")
                              .arg(sheet.lat, 0, 'f', 6)
                              .arg(sheet.lng, 0, 'f', 6)
                              .arg(sheet.speedKmh, 0, 'f', 1)
                        : QString("Position: no GPS fix at this second"),
         10);
    // The picture and the route side by side, half the width each.
    const int half = (w - 30) / 2, boxH = half * 9 / 16;
    const QRect pictureBox(0, y, half, boxH), routeBox(half + 30, y, half, boxH);
    if (!sheet.picture.isNull()) p.drawImage(pictureBox, sheet.picture);
    else p.drawText(pictureBox, Qt::AlignCenter | Qt::TextWordWrap, "No picture: " + sheet.pictureError);
    const RouteMap map = LoadRouteMap(sheet.route, routeBox.size(), kRouteMargin, sheet.tileTemplate);
    if (!map.tiles.empty()) DrawOnMap(p, map, routeBox, sheet);
    else DrawOnPlain(p, routeBox, sheet);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::gray, 2));
    p.drawRect(routeBox);
    p.setPen(Qt::black);
    y += boxH + 20;
    line("Route of the recordings' GPS fixes; the red dot marks the moment. North is up.", 8);
    for (const QString& note : sheet.notes) line(note, 9, true);
    line("Files (SHA-256):", 10, true);
    for (const QString& f : sheet.files) line(f, 6, false, true);
  }
  return buffer.data();
}
