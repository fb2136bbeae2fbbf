#include "imagetools/print_bitmap.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/scripted_dialogs.h"
#include "skin/local_strings.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

const QColor kLeft(220, 30, 30), kRight(30, 30, 220);

// A 1280 x 720 picture, red on the left half and blue on the right.
QImage TwoHalves() {
  QImage image(1280, 720, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 640, 720, kLeft);
  painter.fillRect(640, 0, 640, 720, kRight);
  return image;
}

// The dialog's answer: a PDF file, A4 portrait with uneven margins.
ScriptedDialogs::PrintAnswer ChoosePdf(const QString& path) {
  return [path](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 15, 20, 5), QPageLayout::Millimeter);
    return true;
  };
}

QString InfoField(const QString& info, const QString& field) {
  const QRegularExpression re("^" + field + ":\\s*(.*)$", QRegularExpression::MultilineOption);
  return re.match(info).captured(1).trimmed();
}

bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

// Runs first: nothing has been chosen in a print dialog yet.
TEST(PrintBitmap, WithoutAPrinterTheDialogStartsOnAFreshPdfFile) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  ASSERT_FALSE(SelectedPrinter().chosen);
  ScriptedDialogs dialogs;
  QTemporaryDir dir;
  QFile taken(dir.filePath("snapshot.pdf"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  QString offered;
  QPrinter::OutputFormat format = QPrinter::NativeFormat;
  dialogs.Answer(ScriptedDialogs::PrintAnswer([&](QPrinter& printer) {
    offered = printer.outputFileName();
    format = printer.outputFormat();
    return false;
  }));
  EXPECT_EQ(PrintBitmap(nullptr, TwoHalves(), kLangEnglish, dir.path()), PrintOutcome::Cancelled);
  EXPECT_EQ(format, QPrinter::PdfFormat);
  EXPECT_EQ(offered, dir.filePath("snapshot-2.pdf"));
  EXPECT_FALSE(SelectedPrinter().chosen);

  // Confirmed as offered, the picture is in that file.
  dialogs.Answer(ScriptedDialogs::PrintAnswer([](QPrinter&) { return true; }));
  EXPECT_EQ(PrintBitmap(nullptr, TwoHalves(), kLangEnglish, dir.path()), PrintOutcome::Printed);
  EXPECT_GT(QFileInfo(dir.filePath("snapshot-2.pdf")).size(), 0);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST(PrintBitmap, AFailedPrintIsToldWithItsTarget) {
  ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName())));
  ScriptedDialogs dialogs;
  QTemporaryDir dir;
  const QString nowhere = dir.filePath("missing/page.pdf");
  struct Case {
    const char* name;
    ScriptedDialogs::PrintAnswer answer;
    QString target;
  };
  const Case cases[] = {
      {"a PDF file in a folder that does not exist", ChoosePdf(nowhere), QDir::toNativeSeparators(nowhere)},
      // Qt forgets the name of a printer it does not know.
      {"a printer that is not there",
       [](QPrinter& printer) {
         printer.setOutputFormat(QPrinter::NativeFormat);
         printer.setOutputFileName({});
         printer.setPrinterName("no-such-printer");
         return true;
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = dialogs.MessageTexts().size();
    dialogs.Answer(c.answer);
    EXPECT_EQ(PrintBitmap(nullptr, TwoHalves(), kLangEnglish), PrintOutcome::Failed);
    ASSERT_EQ(dialogs.MessageTexts().size(), before + 1);
    const QString text = dialogs.MessageTexts().last();
    const QString said = LoadLocalString(kPrintFailedString, kLangEnglish);
    EXPECT_EQ(text.toStdString(), (c.target.isEmpty() ? said : said + " (" + c.target + ")").toStdString());
  }
  EXPECT_FALSE(QFile::exists(nowhere));
  UnloadStringBundle();
}

TEST(PrintBitmap, OneLandscapePageCoveredEdgeToEdge) {
  ScriptedDialogs dialogs;
  QTemporaryDir dir;
  const QString pdf = dir.filePath("page.pdf");
  dialogs.Answer(ChoosePdf(pdf));
  PrintBitmap(nullptr, TwoHalves(), kLangEnglish);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].kind, DialogQuestion::Kind::Print);
  ASSERT_TRUE(QFile::exists(pdf));

  const QString info = ToolOutput("pdfinfo", {pdf});
  EXPECT_EQ(InfoField(info, "Pages"), "1");
  EXPECT_EQ(InfoField(info, "Title"), "KVT");

  // One pixel per point: the page as the printer would put it on paper.
  ToolOutput("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, dir.filePath("page")});
  const QImage page(dir.filePath("page.png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height());  // landscape A4: 842 x 595 points

  // The printable area of the job: the chosen page with its margins, turned.
  QPageLayout job = SelectedPrinter().pageLayout;
  job.setOrientation(QPageLayout::Landscape);
  const QRectF area = job.paintRect(QPageLayout::Point);
  ASSERT_NEAR(page.width(), job.fullRect(QPageLayout::Point).width(), 1.0);

  QRect inked;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 240) inked |= QRect(x, y, 1, 1);
  EXPECT_NEAR(inked.left(), area.left(), 1.5);
  EXPECT_NEAR(inked.top(), area.top(), 1.5);
  EXPECT_NEAR(inked.right() + 1, area.right(), 1.5);
  EXPECT_NEAR(inked.bottom() + 1, area.bottom(), 1.5);

  // Stretched, not letterboxed: each half of the picture fills half the area,
  // right up to the area's corners.
  const int y = int(area.center().y()), mid = int(area.center().x());
  for (const QPoint p : {QPoint(int(area.left()) + 2, y), QPoint(mid - 3, int(area.top()) + 2),
                         QPoint(mid - 3, int(area.bottom()) - 3)})
    EXPECT_TRUE(Near(page.pixelColor(p), kLeft)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(int(area.right()) - 3, y), QPoint(mid + 3, int(area.top()) + 2),
                         QPoint(int(area.right()) - 3, int(area.bottom()) - 3)})
    EXPECT_TRUE(Near(page.pixelColor(p), kRight)) << p.x() << "," << p.y();
}

TEST(PrintBitmap, ChoiceIsKeptAndOfferedNextTime) {
  ScriptedDialogs dialogs;
  QTemporaryDir dir;
  const QString pdf = dir.filePath("first.pdf");
  dialogs.Answer(ChoosePdf(pdf));
  PrintBitmap(nullptr, TwoHalves(), kLangEnglish);
  ASSERT_TRUE(QFile::exists(pdf));

  // The selected printer is the one chosen, in the orientation chosen there,
  // not the landscape of the job.
  const PrinterChoice chosen = SelectedPrinter();
  EXPECT_TRUE(chosen.chosen);
  EXPECT_EQ(chosen.outputFormat, QPrinter::PdfFormat);
  EXPECT_EQ(chosen.outputFileName, pdf);
  EXPECT_EQ(chosen.pageLayout.orientation(), QPageLayout::Portrait);

  // The next dialog starts from that choice; cancelling it prints nothing and
  // keeps the choice.
  ASSERT_TRUE(QFile::remove(pdf));
  QString offeredFile;
  QPageLayout offeredLayout;
  dialogs.Answer(ScriptedDialogs::PrintAnswer([&](QPrinter& printer) {
    offeredFile = printer.outputFileName();
    offeredLayout = printer.pageLayout();
    printer.setOutputFileName(dir.filePath("second.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    return false;
  }));
  PrintBitmap(nullptr, TwoHalves(), kLangEnglish);
  EXPECT_EQ(offeredFile, pdf);
  EXPECT_EQ(offeredLayout.orientation(), QPageLayout::Portrait);
  EXPECT_TRUE(offeredLayout.isEquivalentTo(chosen.pageLayout));
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_FALSE(QFile::exists(dir.filePath("second.pdf")));
  EXPECT_EQ(SelectedPrinter().outputFileName, pdf);
  EXPECT_EQ(SelectedPrinter().pageLayout.orientation(), QPageLayout::Portrait);

  // Without a picture nothing is asked.
  PrintBitmap(nullptr, QImage(), kLangEnglish);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
}

}  // namespace
