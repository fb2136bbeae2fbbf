#pragma once
// A clip of the recordings written to a path, as the export command writes
// it: stream-copied from key frame to key frame, or with burn encoded anew
// with the captions drawn in (and defogged at strength defog, 0 for none).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "tool/export_sources.h"

// Empty, or why it failed ("cancelled" after SIGINT or SIGTERM).
QString WriteClip(std::vector<ExportSource>& sources, std::int64_t fromUs, std::int64_t toUs, bool burn, int defog,
                  const QByteArray& path, ClipSpan* span);

// "--defog N" at args[i] into defog: empty, or the usage message.
QString ParseDefogStrength(const QStringList& args, int i, int* defog);
