#include "app/export/clip_marks.h"

#include <QFileInfo>
#include <algorithm>

ClipSpan ClipSpanOf(const ClipMarks& marks, const std::vector<ClipPart>& trip) {
  if (!marks.in.IsSet() || !marks.out.IsSet()) return {};
  auto indexOf = [&](const QString& key) {
    const auto it = std::find_if(trip.begin(), trip.end(), [&](const ClipPart& p) { return p.key == key; });
    return it == trip.end() ? -1 : int(it - trip.begin());
  };
  const int first = indexOf(marks.in.key), last = indexOf(marks.out.key);
  if (first < 0 || last < first) return {};
  ClipSpan span;
  double before = 0;  // seconds of the clip's recordings before the out mark's
  for (int i = first; i <= last; ++i) {
    span.files << trip[std::size_t(i)].path;
    if (i < last) before += trip[std::size_t(i)].durationMs / 1000.0;
  }
  span.fromSeconds = marks.in.positionUs / 1e6;
  span.toSeconds = before + marks.out.positionUs / 1e6;
  if (span.toSeconds <= span.fromSeconds) return {};
  return span;
}

QString MarkTimeText(std::int64_t positionUs) {
  const std::int64_t tenths = std::max<std::int64_t>(0, positionUs) / 100000;
  return QString("%1:%2.%3")
      .arg(tenths / 600)
      .arg(tenths / 10 % 60, 2, 10, QChar('0'))
      .arg(tenths % 10);
}

QString TripFolderOf(const QStringList& paths, int depth) {
  if (paths.isEmpty()) return {};
  const QString first = QFileInfo(paths.front()).absolutePath();
  QStringList common = first.split('/');
  for (const QString& path : paths) {
    const QStringList parts = QFileInfo(path).absolutePath().split('/');
    qsizetype same = 0;
    while (same < common.size() && same < parts.size() && common[same] == parts[same]) ++same;
    common = common.mid(0, same);
  }
  // The root is never walked.
  const QString folder = common.join('/');
  if (folder.isEmpty()) return first;
  for (const QString& path : paths)
    if (QFileInfo(path).absolutePath().count('/') - (common.size() - 1) > depth) return first;
  return folder;
}
