#pragma once
// The shared recording fixtures made by the recordings_fixtures setup test.
#include <QDir>
#include <QFile>
#include <QString>

inline QString RecordingFixture(const QString& name) {
  return QDir(qEnvironmentVariable("ROAVIX_RECORDING_FIXTURES")).filePath(name);
}

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
