#pragma once
// The clip with the captions burned in: the pictures from the one shown at
// the start mark up to the end mark, each with the caption texts of its
// second drawn over it as the viewer draws them (in the viewer's speed unit
// and clock offset) and, when asked, defogged; encoded anew as H.264
// (libx264) with the sound as AAC.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/playback/info_text.h"
#include "app/playback/play_clock.h"
#include "tool/export_sources.h"

inline constexpr int kMaxBurnDefog = 15;

struct BurnOptions {
  int defog = 0;  // strength 1..15, 0 for none
  SpeedUnit unit = SpeedUnit::Kmh;
  GpsClockOffset clockOffset;
};

// Empty when FFmpeg offers the encoders; else what is missing and how to get it.
QString MissingBurnEncoders();

// Writes the clip of [fromUs, toUs) on the timeline to path; empty, or why it
// failed ("cancelled" after SIGINT or SIGTERM). span: what it holds.
QString BurnClip(std::vector<ExportSource>& sources, std::int64_t fromUs, std::int64_t toUs,
                 const BurnOptions& options, const QByteArray& path, ClipSpan* span);
