#pragma once
// Paths as the file system has them. Linux names are bytes and need not be
// UTF-8; a path is carried in a QString in its file-system form: UTF-8
// decoded, every byte that is not part of a well-formed UTF-8 sequence kept
// as the lone code unit U+DC80 + (byte - 0x80). Such a string converts back
// to the exact bytes (NativePath), so a name read from a folder listing
// reaches the open call unchanged. What the user sees is DisplayPath: the
// kept bytes shown as U+FFFD.
#include <QByteArray>
#include <QString>
#include <QStringList>

QString PathFromNative(const QByteArray& bytes);
QString PathFromNative(const char* bytes);
QByteArray NativePath(const QString& path);
// The text to show: each kept byte as a replacement character.
QString DisplayPath(const QString& path);
// True when the path's bytes are UTF-8 (nothing had to be kept as a byte).
bool IsTextPath(const QString& path);
// The program's arguments from `from` on, each in its file-system form
// (QCoreApplication::arguments() would lose the bytes that are not UTF-8).
QStringList NativeArguments(int argc, char** argv, int from);
// An absolute path without "." and ".." parts or doubled separators, taken
// against the process's current folder (read as bytes).
QString AbsoluteCleanPath(const QString& path);
