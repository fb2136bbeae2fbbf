// The clip's span from its marks, and what the viewer reads of the tool's
// progress and failure lines.
#include <gtest/gtest.h>

#include "app/export/clip_marks.h"
#include "app/export/tool_job.h"
#include "support/qt_printers.h"

namespace {

TEST(ClipMarks, TheSpanRunsFromTheInMarksRecordingToTheOutMarks) {
  const std::vector<ClipPart> trip = {{"/c/a", "/c/a", 60000}, {"/c/b", "/c/b", 59500}, {"/c/c", "/c/c", 60000}};
  auto mark = [](const char* key, double seconds) { return ClipMark{key, std::int64_t(seconds * 1e6)}; };
  const struct {
    const char* what;
    ClipMarks marks;
    QStringList files;
    double from, to;
  } cases[] = {
      {"within one", {mark("/c/b", 3), mark("/c/b", 9.5)}, {"/c/b"}, 3, 9.5},
      {"across two", {mark("/c/a", 50), mark("/c/b", 10)}, {"/c/a", "/c/b"}, 50, 70},
      {"across three", {mark("/c/a", 59), mark("/c/c", 1)}, {"/c/a", "/c/b", "/c/c"}, 59, 120.5},
      {"out before in", {mark("/c/b", 9), mark("/c/b", 3)}, {}, 0, 0},
      {"out in an earlier recording", {mark("/c/b", 1), mark("/c/a", 50)}, {}, 0, 0},
      {"a mark outside the trip", {mark("/c/a", 1), mark("/d/x", 5)}, {}, 0, 0},
      {"no out mark", {mark("/c/a", 1), {}}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const ClipSpan span = ClipSpanOf(c.marks, trip);
    EXPECT_EQ(span.files, c.files) << c.what;
    if (c.files.isEmpty()) continue;
    EXPECT_DOUBLE_EQ(span.fromSeconds, c.from) << c.what;
    EXPECT_DOUBLE_EQ(span.toSeconds, c.to) << c.what;
  }
  EXPECT_EQ(MarkTimeText(65'430'000), "1:05.4");
  EXPECT_EQ(MarkTimeText(0), "0:00.0");
}

TEST(ClipMarks, ATripIsLookedForInTheFolderThatHoldsItsRecordings) {
  const struct {
    QStringList paths;
    const char* folder;
  } cases[] = {
      {{"/card/DCIM/a.mp4", "/card/DCIM/b.mp4"}, "/card/DCIM"},
      {{"/card/DCIM/100MEDIA/a.mp4", "/card/DCIM/101MEDIA/b.mp4"}, "/card/DCIM"},
      {{"/card/Normal/F/a.mp4", "/card/Event/b.mp4"}, "/card"},
      // Too far apart for the walk from their common folder: the first's.
      {{"/media/a/b/c/d/x.mp4", "/media/e/y.mp4"}, "/media/a/b/c/d"},
      {{"/one/x.mp4", "/two/y.mp4"}, "/one"},
  };
  for (const auto& c : cases) EXPECT_EQ(TripFolderOf(c.paths, 3), c.folder) << c.paths.join(' ').toStdString();
}

TEST(ToolLines, ProgressIsTheLastLineToldAndTheFailureTheToolsOwnMessage) {
  const struct {
    const char* err;
    int percent;
  } progress[] = {
      {"", -1},
      {"export:   7%", 7},
      {"\rexport:  25%\rexport:  50%", 50},
      {"\rexport: 100%\n", 100},
      {"copying /c/a.mp4 (1 of 4)\ncopying /c/b.mp4 (3 of 4)\n", 50},
      {"copying /c/a 50%.mp4 (2 of 4)\n", 25},
  };
  for (const auto& c : progress) EXPECT_EQ(ToolProgressPercent(c.err), c.percent) << c.err;
  EXPECT_EQ(ToolFailureMessage("\rexport:  40%\nroavix-tool: /o/clip.mp4: No space left on device; nothing is kept\n"),
            "roavix-tool: /o/clip.mp4: No space left on device; nothing is kept");
  EXPECT_EQ(ToolFailureMessage("roavix-tool: first\nroavix-tool: last\nusage: ...\n"), "roavix-tool: last");
  EXPECT_EQ(ToolFailureMessage("something else\n"), "something else");
}

}  // namespace
