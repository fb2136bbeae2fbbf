#pragma once
// roavix-tool run with a settings file of its own: the user's settings never
// reach a test, and the map's tiles are never fetched from a server unless a
// test says where from.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <QTemporaryDir>

#include "support/test_paths.h"
#include "support/test_process.h"

// settings: the file's lines; without them the computer counts as offline.
inline ProcessRun ToolWithSettings(const QStringList& args, const QByteArray& settings = "[Settings]\nMap\\network=offline\n",
                                   int timeoutMs = 300000) {
  QTemporaryDir config;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  QDir(config.path()).mkpath("Roavix");
  QFile file(config.filePath("Roavix/Roavix.conf"));
  if (file.open(QIODevice::WriteOnly)) file.write(settings);
  file.close();
  return RunProgram(TestBinFile("roavix-tool"), args, timeoutMs, env);
}

// roavix-tool sent SIGTERM once its stderr shows point (or it ends first).
struct CancelledRun {
  bool finished = false;  // it had ended well before the signal
  QByteArray err;
};
inline CancelledRun RunAndCancelAt(const QStringList& args, const char* point) {
  CancelledRun run;
  QProcess tool;
  tool.setReadChannel(QProcess::StandardError);
  tool.start(TestBinFile("roavix-tool"), args);
  if (!tool.waitForStarted()) return run;
  while (!run.err.contains(point) && tool.waitForReadyRead(60000)) run.err += tool.readAllStandardError();
  ::kill(pid_t(tool.processId()), SIGTERM);
  tool.waitForFinished(120000);
  run.err += tool.readAllStandardError();
  run.finished = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  return run;
}
