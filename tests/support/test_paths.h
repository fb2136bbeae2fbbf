#pragma once
// Where tests find the built program files and the sources.
#include <QDir>
#include <QString>

// The folder of the programs and the files beside them (bin/ of the build).
inline QString TestBinDir() { return qEnvironmentVariable("ROAVIX_BIN_DIR"); }
inline QString TestSourceDir() { return qEnvironmentVariable("ROAVIX_SOURCE_DIR"); }
inline QString TestBinFile(const QString& name) { return QDir(TestBinDir()).filePath(name); }
