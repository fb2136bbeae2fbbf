#include "app/export/tool_job.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// How long the tool may take to stop after SIGTERM before it is killed.
constexpr int kStopWaitMs = 10000;

}  // namespace

int ToolProgressPercent(const QByteArray& err) {
  // Progress lines end with "\r" (rewritten in place) or "\n".
  const QString text = QString::fromLocal8Bit(err);
  static const QRegularExpression percentLine(R"((\d{1,3})%)");
  static const QRegularExpression countLine(R"(\((\d+) of (\d+)\))");
  int found = -1;
  qsizetype at = -1;
  for (auto it = percentLine.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    found = std::min(100, m.captured(1).toInt());
    at = m.capturedStart();
  }
  for (auto it = countLine.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const int of = m.captured(2).toInt();
    if (m.capturedStart() > at && of > 0) {
      // "copying A (k of n)" is written as the k-th copy begins.
      found = std::clamp((m.captured(1).toInt() - 1) * 100 / of, 0, 100);
      at = m.capturedStart();
    }
  }
  return found;
}

QString ToolFailureMessage(const QByteArray& err) {
  const QStringList lines =
      QString::fromLocal8Bit(err).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->startsWith("roavix-tool")) return it->trimmed();
  return lines.isEmpty() ? QString() : lines.back().trimmed();
}

ToolJob::ToolJob(QString programPath, QStringList arguments, QObject* parent)
    : QObject(parent), program(std::move(programPath)), args(std::move(arguments)) {
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  connect(&process, &QProcess::readyReadStandardError, this, &ToolJob::ReadProgress);
  connect(&process, &QProcess::finished, this, &ToolJob::Finish);
  connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Finish();
  });
}

ToolJob::~ToolJob() {
  if (process.state() != QProcess::NotRunning) {
    process.terminate();
    if (!process.waitForFinished(kStopWaitMs)) process.kill();
    process.waitForFinished(kStopWaitMs);
  }
}

void ToolJob::Start() {
  outcome = Outcome::Running;
  process.start(program, args);
}

void ToolJob::Cancel() {
  if (outcome != Outcome::Running) return;
  cancelled = true;
  // A tool still starting is stopped once it runs.
  if (process.state() == QProcess::Starting) process.waitForStarted(kStopWaitMs);
  if (process.state() == QProcess::Running) process.terminate();
}

void ToolJob::CancelAndWait() {
  Cancel();
  if (process.state() != QProcess::NotRunning && !process.waitForFinished(kStopWaitMs)) {
    process.kill();
    process.waitForFinished(kStopWaitMs);
  }
}

void ToolJob::ReadProgress() {
  err += process.readAllStandardError();
  const int now = ToolProgressPercent(err);
  if (now != percent && now >= 0) {
    percent = now;
    emit progressed(percent);
  }
}

void ToolJob::Finish() {
  if (outcome != Outcome::Running) return;
  err += process.readAllStandardError();
  const bool ok = process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit &&
                  process.exitCode() == 0;
  if (ok) {
    outcome = Outcome::Done;
  } else if (cancelled) {
    outcome = Outcome::Cancelled;
  } else {
    outcome = Outcome::Failed;
    message = ToolFailureMessage(err);
    if (message.isEmpty()) message = process.errorString();
  }
  emit finished();
}
