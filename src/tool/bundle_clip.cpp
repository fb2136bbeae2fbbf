#include "tool/bundle_clip.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <cstdio>

#include "recordings/recording_file.h"
#include "tool/burn_export.h"
#include "tool/clip_export.h"
#include "tool/tool_command.h"

namespace {

// Where a moment of the timeline lies: the recording and its second.
QJsonObject PlaceOnTimeline(const std::vector<ExportSource>& sources, std::int64_t us) {
  for (const ExportSource& s : sources)
    if (us < s.offsetUs + s.durationUs || &s == &sources.back())
      return {{"recording", RecordingFileName(s.path)}, {"seconds", (us - s.offsetUs) / 1e6}};
  return {};
}

QString HashOf(int fd, QString* error) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<char> block(1 << 20);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, block.data(), block.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = BundleErrorText(errno);
      return {};
    }
    if (n == 0) break;
    hash.addData(QByteArrayView(block.data(), n));
    at += n;
  }
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

int TakeClipOption(const QStringList& args, int& i, BundleClipChoice& choice) {
  if (args[i] == "--clip") {
    if (i + 2 >= args.size() || !ParseExportSeconds(args[i + 1], &choice.from) ||
        !ParseExportSeconds(args[i + 2], &choice.to)) {
      ToolUsageError("--clip needs two times, FROM and TO, in seconds on the recordings' timeline");
      return -1;
    }
    choice.given = true;
    i += 2;
    return 1;
  }
  if (args[i] == "--burn") {
    choice.burn = true;
    return 1;
  }
  if (args[i] == "--defog") {
    if (const QString error = ParseDefogStrength(args, i, &choice.defog); !error.isEmpty()) {
      ToolUsageError(error);
      return -1;
    }
    ++i;
    return 1;
  }
  return 0;
}

int OpenClipSources(const QStringList& paths, const BundleClipChoice& choice, std::vector<ExportSource>& sources) {
  if (!choice.given && (choice.burn || choice.defog >= 0))
    return ToolUsageError("--burn and --defog make a clip: give it with --clip FROM TO");
  if (choice.to <= choice.from) return ToolUsageError("--clip: TO must lie after FROM");
  if (choice.defog >= 0 && !choice.burn)
    return ToolUsageError("--defog needs --burn: the pictures are changed and encoded anew");
  if (choice.burn)
    if (const QString missing = MissingBurnEncoders(); !missing.isEmpty()) return ToolUsageError(missing);
  av_log_set_level(AV_LOG_ERROR);
  if (const QString error = OpenExportSources(paths, sources); !error.isEmpty()) return ToolUsageError(error);
  const std::int64_t timeline = TimelineUs(sources);
  if (std::int64_t(choice.from * 1e6) >= timeline)
    return ToolUsageError(QString("--clip %1 lies beyond the recordings' %2 s").arg(choice.from).arg(timeline / 1e6));
  return 0;
}

QString WriteBundleClip(BundleFolder& bundle, std::vector<ExportSource>& sources, const BundleClipChoice& choice,
                        ClipSpan* span) {
  if (const QString error = bundle.MakeFolder("clip"); !error.isEmpty()) return error;
  const int fd = bundle.Create(kBundleClipFile);
  if (fd < 0) return BundleErrorText(errno);
  // The muxer writes through the file made here, never by a name it would
  // resolve again.
  const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
  QString error = WriteClip(sources, std::int64_t(choice.from * 1e6), std::int64_t(choice.to * 1e6), choice.burn,
                            choice.defog, path, span);
  if (error.isEmpty() && exportCancelled) error = "cancelled";
  std::fprintf(stderr, error.isEmpty() ? "\rexport: 100%%\n" : "\n");
  if (error.isEmpty()) bundle.SetHash(HashOf(fd, &error).toLatin1());
  const QString closed = BundleFolder::Close(fd);
  return !error.isEmpty() ? error : closed;
}

QJsonObject ClipSummary(const std::vector<ExportSource>& sources, const BundleClipChoice& choice, const ClipSpan& span) {
  QJsonObject clip{{"file", kBundleClipFile},
                   {"from", choice.from},
                   {"to", choice.to},
                   {"start", span.startUs / 1e6},
                   {"end", span.endUs / 1e6},
                   {"startsIn", PlaceOnTimeline(sources, span.startUs)},
                   {"endsIn", PlaceOnTimeline(sources, span.endUs)},
                   {"burned", choice.burn},
                   {"defog", choice.burn ? std::max(choice.defog, 0) : 0}};
  return clip;
}

QString ClipNote(const QJsonObject& clip) {
  const QJsonObject a = clip["startsIn"].toObject(), b = clip["endsIn"].toObject();
  const QString how = !clip["burned"].toBool()
                          ? QString("as recorded (stream copy, cut at the key frames outside the marks)")
                      : clip["defog"].toInt() > 0
                          ? QString("encoded anew with the captions burned in and defogged at strength %1")
                                .arg(clip["defog"].toInt())
                          : QString("encoded anew with the captions burned in");
  return QString("This bundle holds the clip %1 in place of the recordings: %2 s to %3 s of their timeline "
                 "(%4 at %5 s to %6 at %7 s), %8.")
      .arg(clip["file"].toString())
      .arg(clip["start"].toDouble(), 0, 'f', 3)
      .arg(clip["end"].toDouble(), 0, 'f', 3)
      .arg(a["recording"].toString())
      .arg(a["seconds"].toDouble(), 0, 'f', 3)
      .arg(b["recording"].toString())
      .arg(b["seconds"].toDouble(), 0, 'f', 3)
      .arg(how);
}
