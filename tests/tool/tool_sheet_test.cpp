// The incident sheet's map: the route over the tiles of the viewer's tile
// source with their attribution, or on a plain background when the tiles
// cannot be had. The tiles come from a folder; no server is asked.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "support/test_process.h"
#include "tool/tool_run.h"

namespace {

const QColor kTileColour(250, 200, 40);
const char* const kAttribution = "\u00a9 OpenStreetMap contributors";

class SheetCard : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    work = new QTemporaryDir;
    QDir(work->path()).mkpath("card");
    const ProcessRun writer =
        RunProgram(ROAVIX_CAMERA_WRITER, {"--cache", ROAVIX_ENCODE_CACHE, "--start", "2014-01-01T12:30:00",
                                          work->filePath("card/0101123000011.mp4")},
                   300000);
    ASSERT_EQ(writer.exitCode, 0) << writer.err.constData();
    // Zooms 14 to 17 around the drive's start, 5 x 5 tiles each, of one colour.
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(kTileColour);
    const double lat = 48.1173 * M_PI / 180;
    for (int z = 14; z <= 17; ++z) {
      const int n = 1 << z;
      const int cx = int((11.51666 + 180) / 360 * n);
      const int cy = int((1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / M_PI) / 2 * n);
      for (int x = cx - 2; x <= cx + 2; ++x)
        for (int y = cy - 2; y <= cy + 2; ++y) {
          QDir().mkpath(work->filePath(QString("tiles/%1/%2").arg(z).arg(x)));
          ASSERT_TRUE(tile.save(work->filePath(QString("tiles/%1/%2/%3.png").arg(z).arg(x).arg(y))));
        }
    }
    QDir(work->path()).mkpath("no-tiles");
  }
  static void TearDownTestSuite() { delete work; }
  static QTemporaryDir* work;
};
QTemporaryDir* SheetCard::work = nullptr;

int TilePixels(const QImage& page) {
  int count = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      count += std::abs(c.red() - kTileColour.red()) + std::abs(c.green() - kTileColour.green()) +
                   std::abs(c.blue() - kTileColour.blue()) < 12;
    }
  return count;
}

TEST_F(SheetCard, TheRouteLiesOnTheTilesInUseOrOnAPlainBackground) {
  const struct {
    const char* what;
    QByteArray settings;
    bool tiles;
  } cases[] = {
      {"a tile folder", "[Settings]\nMap\\tileUrl=" + work->filePath("tiles").toUtf8() + "\n", true},
      {"a file address", "[Settings]\nMap\\tileUrl=file://" + work->filePath("tiles").toUtf8() + "/{z}/{x}/{y}.png\n",
       true},
      {"a folder without tiles", "[Settings]\nMap\\tileUrl=" + work->filePath("no-tiles").toUtf8() + "\n", false},
      {"a server while offline", "[Settings]\nMap\\tileUrl=http://127.0.0.1:9/{z}/{x}/{y}.png\nMap\\network=offline\n",
       false},
      {"a server that does not answer",
       "[Settings]\nMap\\tileUrl=http://127.0.0.1:9/{z}/{x}/{y}.png\nMap\\network=online\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir out;
    const QString bundle = out.filePath("bundle");
    const ProcessRun run =
        ToolWithSettings({"bundle", "--trip", work->filePath("card"), "2014-01-01T12:30:02", bundle}, c.settings);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QString sheet = QDir(bundle).filePath("incident.pdf");
    const ProcessRun render = RunProgram("pdftoppm", {"-r", "40", "-png", "-singlefile", sheet, out.filePath("page")});
    ASSERT_EQ(render.exitCode, 0) << render.err.constData();
    const QImage page(out.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // The map box is about 160 x 90 pixels at 40 dpi.
    if (c.tiles) EXPECT_GT(TilePixels(page), 10000);
    else EXPECT_EQ(TilePixels(page), 0);
    const QString text = QString::fromUtf8(RunProgram("pdftotext", {sheet, "-"}).out);
    EXPECT_EQ(text.contains(QString::fromUtf8(kAttribution)), c.tiles) << text.toStdString();
    EXPECT_TRUE(text.contains("48.11")) << text.toStdString();
  }
}

}  // namespace
