#pragma once
// The clip of an evidence bundle, which it holds in place of the recordings:
// the recordings as one timeline cut at --clip FROM TO as the export command
// cuts them (as recorded, or with --burn the captions burned in, --defog N),
// written to clip/clip.mp4 inside the bundle's folder.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "tool/bundle_folder.h"
#include "tool/export_sources.h"

inline constexpr char kBundleClipFile[] = "clip/clip.mp4";

struct BundleClipChoice {
  bool given = false;  // --clip was given
  double from = -1, to = -1;
  bool burn = false;
  int defog = -1;
};

// At args[i]: 1 when it is --clip FROM TO, --burn or --defog N (i is moved
// to its last value), 0 when it is not, -1 after a usage message (exit code 2).
int TakeClipOption(const QStringList& args, int& i, BundleClipChoice& choice);
// Checks the choice and opens the recordings; 0, or the exit code after a
// message. Nothing is written.
int OpenClipSources(const QStringList& paths, const BundleClipChoice& choice, std::vector<ExportSource>& sources);
// Writes the clip into the bundle (its hash with it); empty, or why not.
QString WriteBundleClip(BundleFolder& bundle, std::vector<ExportSource>& sources, const BundleClipChoice& choice,
                        ClipSpan* span);
// bundle.json's "clip": the file, its span on the timeline and how it was made.
QJsonObject ClipSummary(const std::vector<ExportSource>& sources, const BundleClipChoice& choice, const ClipSpan& span);
// The sheet's line about it.
QString ClipNote(const QJsonObject& summary);
