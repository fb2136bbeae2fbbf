// roavix-tool defog IN OUT --strength N: the defogged picture written to OUT.
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

#include "imagetools/defog.h"
#include "imagetools/defog_image.h"
#include "tool/tool_command.h"

namespace {

constexpr int kMaxStrength = 15;
// A decoded picture of kDefogPixelLimit pixels at 4 bytes a pixel, and room.
constexpr int kReaderAllocationLimitMiB = int(kDefogPixelLimit * 4 / (1024 * 1024)) + 64;

// The image format of a picture file, from its name's extension; empty when
// it is not one of JPEG, BMP or PNG.
QByteArray FormatFor(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "jpg" || suffix == "jpeg") return "jpeg";
  if (suffix == "bmp") return "bmp";
  if (suffix == "png") return "png";
  return {};
}

int RunDefog(const QStringList& args) {
  QStringList paths;
  int strength = -1;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--strength") {
      if (i + 1 >= args.size()) return ToolUsageError("--strength needs a value (0..15)");
      bool ok = false;
      strength = args[++i].toInt(&ok);
      if (!ok || strength < 0 || strength > kMaxStrength)
        return ToolUsageError(
            QString("strength '%1' is not a whole number from 0 to 15").arg(args[i]));
    } else if (args[i].startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(args[i]));
    } else {
      paths << args[i];
    }
  }
  if (paths.size() != 2 || strength < 0) return ToolUsageError("usage: defog IN OUT --strength N");
  const QString& in = paths[0];
  const QString& out = paths[1];
  if (FormatFor(in).isEmpty())
    return ToolUsageError(QString("%1: not a JPEG, BMP or PNG file name").arg(in));
  const QByteArray outFormat = FormatFor(out);
  if (outFormat.isEmpty())
    return ToolUsageError(QString("%1: not a JPEG, BMP or PNG file name").arg(out));
  if (QFileInfo::exists(out))
    return ToolUsageError(QString("%1: the file exists; it is not overwritten").arg(out));

  QImageReader reader(in);
  // The size from the header, before any pixel is decoded: a picture that
  // defog does not take is refused at once.
  if (const QSize size = reader.size(); size.isValid()) {
    const std::string fault = DefogSizeFault(size.width(), size.height());
    if (!fault.empty()) return ToolUsageError(QString("%1: %2").arg(in, QString::fromStdString(fault)));
  }
  // Qt's own limit (256 MiB) would refuse pictures that defog takes.
  QImageReader::setAllocationLimit(kReaderAllocationLimitMiB);
  const QImage picture = reader.read();
  if (picture.isNull())
    return ToolUsageError(
        QString("%1: cannot read the picture (%2)").arg(in, reader.errorString()));
  if (const std::string fault = DefogSizeFault(picture.width(), picture.height()); !fault.empty())
    return ToolUsageError(QString("%1: %2").arg(in, QString::fromStdString(fault)));
  // Strength 0 is the untouched picture.
  const QImage result = strength == 0 ? picture : DefogImage(picture, strength);
  if (result.isNull()) return ToolUsageError(QString("%1: the picture cannot be defogged").arg(in));

  // Written beside the target and moved into place: a failed write leaves no file.
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly))
    return ToolUsageError(QString("%1: cannot write (%2)").arg(out, file.errorString()));
  QImageWriter writer(&file, outFormat);
  if (!writer.write(result)) {
    file.cancelWriting();
    return ToolUsageError(
        QString("%1: cannot write the picture (%2)").arg(out, writer.errorString()));
  }
  if (QFileInfo::exists(out)) {
    file.cancelWriting();
    return ToolUsageError(QString("%1: the file exists; it is not overwritten").arg(out));
  }
  if (!file.commit())
    return ToolUsageError(QString("%1: cannot write (%2)").arg(out, file.errorString()));

  const QJsonObject report{{"in", in},
                           {"out", out},
                           {"width", result.width()},
                           {"height", result.height()},
                           {"strength", strength}};
  std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

const ToolCommandRegistration registration(
    {"defog", "IN OUT --strength N", "defog a JPEG, BMP or PNG picture (strength 1..15, 0 copies)",
     RunDefog});

}  // namespace
