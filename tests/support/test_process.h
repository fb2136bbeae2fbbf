#pragma once
// Running the project's programs and outside tools from tests.
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

struct ProcessRun {
  int exitCode = -1;  // -1: did not start, did not finish in time, or crashed
  QByteArray out, err;
};

// The Debian package of each outside program the tests run (scripts/packages.txt
// lists them all).
inline QString PackageOfProgram(const QString& program) {
  static const std::pair<const char*, const char*> packages[] = {
      {"ffmpeg", "ffmpeg"},       {"ffprobe", "ffmpeg"},        {"xmllint", "libxml2-utils"},
      {"gpsbabel", "gpsbabel"},   {"pdfinfo", "poppler-utils"}, {"pdftoppm", "poppler-utils"},
      {"zip", "zip"},             {"openssl", "openssl"},       {"dbus-daemon", "dbus-daemon"},
      {"Xvfb", "xvfb"},           {"xdotool", "xdotool"},       {"python3", "python3"},
      {"fc-list", "fontconfig"},  {"script", "bsdutils"},       {"setpriv", "util-linux"},
  };
  for (const auto& [name, package] : packages)
    if (program == QLatin1String(name)) return QString::fromLatin1(package);
  return {};
}

// Empty when `program` (a name looked up in PATH, or a path) can be run; else
// a message naming it and the package that brings it.
inline QString MissingProgram(const QString& program) {
  if (!QStandardPaths::findExecutable(program).isEmpty() || QFileInfo(program).isExecutable()) return {};
  const QString package = PackageOfProgram(program);
  return package.isEmpty() ? QString("the test needs the program %1, which is not installed").arg(program)
                           : QString("the test needs the program %1, which is not installed (Debian package %2, "
                                     "in scripts/packages.txt)")
                                 .arg(program, package);
}

// Runs a program to its end, at most timeoutMs, in workingDirectory when it
// is given, with nothing on its standard input. A program that is not there
// gives exit code -1 and says so in `err`.
inline ProcessRun RunProgram(const QString& program, const QStringList& args, int timeoutMs = 120000,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                             const QString& workingDirectory = {}) {
  ProcessRun run;
  if (const QString missing = MissingProgram(program); !missing.isEmpty()) {
    run.err = missing.toUtf8();
    return run;
  }
  QProcess process;
  process.setProcessEnvironment(env);
  if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
  process.start(program, args);
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(5000);
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// The standard output of an outside program the test needs; one that is
// missing, runs over a minute or fails fails the test.
inline QString ToolOutput(const QString& program, const QStringList& args) {
  const ProcessRun run = RunProgram(program, args, 60000);
  EXPECT_EQ(run.exitCode, 0) << program.toStdString() << ": " << run.err.toStdString();
  return QString::fromLocal8Bit(run.out);
}

// A whole file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}
