#include "tool/full_tool.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/program_files.h"
#include "tool/tool_command.h"

int ExecFullTool(char* argv[]) {
  const QStringList places = HelperProgramCandidates(ROAVIX_FULL_TOOL);
  for (const QString& place : places) {
    if (!QFileInfo(place).isExecutable()) continue;
    const QByteArray path = QFile::encodeName(place);
    argv[0] = const_cast<char*>(path.constData());
    ::execv(path.constData(), argv);
    return ToolUsageError(QString("cannot start %1 (%2)").arg(place, QString::fromLocal8Bit(std::strerror(errno))));
  }
  return ToolUsageError(QString("%1 is missing (looked in: %2)").arg(ROAVIX_FULL_TOOL, places.join(", ")));
}
