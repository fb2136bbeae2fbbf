#include "imagetools/print_bitmap.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "platform/dialogs.h"
#include "skin/local_strings.h"

namespace {

const char* const kDocumentName = "KVT";

// UI thread only, like every print.
PrinterChoice& Selected() {
  static PrinterChoice choice;
  return choice;
}

void Apply(const PrinterChoice& choice, QPrinter& printer) {
  if (!choice.chosen) return;  // the system's default printer
  if (choice.outputFormat == QPrinter::PdfFormat) {
    printer.setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer.setPrinterName(choice.printerName);
  }
  printer.setOutputFileName(choice.outputFileName);
  printer.setPageLayout(choice.pageLayout);
  printer.setColorMode(choice.colorMode);
  printer.setDuplex(choice.duplex);
  printer.setCopyCount(choice.copyCount);
  printer.setCollateCopies(choice.collateCopies);
}

PrinterChoice ChoiceOf(const QPrinter& printer) {
  PrinterChoice choice;
  choice.chosen = true;
  choice.outputFormat = printer.outputFormat();
  choice.printerName = printer.printerName();
  choice.outputFileName = printer.outputFileName();
  choice.pageLayout = printer.pageLayout();
  choice.colorMode = printer.colorMode();
  choice.duplex = printer.duplex();
  choice.copyCount = printer.copyCount();
  choice.collateCopies = printer.collateCopies();
  return choice;
}

}  // namespace

const PrinterChoice& SelectedPrinter() { return Selected(); }

QString DefaultPdfFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return documents.isEmpty() || !QFileInfo(documents).isDir() ? QDir::homePath() : documents;
}

QString FreePdfName(const QString& folder) {
  const QDir dir(folder);
  QString path = dir.filePath("snapshot.pdf");
  for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
    path = dir.filePath(QString("snapshot-%1.pdf").arg(n));
  return path;
}

PrintOutcome PrintBitmap(QWidget* window, const QImage& bitmap, std::uint16_t language, const QString& pdfFolder) {
  if (bitmap.isNull()) return PrintOutcome::Cancelled;
  QPrinter printer(QPrinter::HighResolution);
  Apply(Selected(), printer);
  if (!Selected().chosen && QPrinterInfo::availablePrinterNames().isEmpty()) {
    // Nothing to print on but a file: the dialog starts there.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(FreePdfName(pdfFolder));
  }
  // Named before the dialog, which also offers the name for a PDF file.
  printer.setDocName(kDocumentName);
  if (!AppDialogs().Print(printer, window)) return PrintOutcome::Cancelled;
  // The choice as made in the dialog becomes the selected printer; only this
  // job is turned to landscape.
  Selected() = ChoiceOf(printer);
  printer.setPageOrientation(QPageLayout::Landscape);

  // The painter's origin is the printable area's corner and the device's
  // size is that area in device pixels: the picture covers all of it.
  QPainter painter;
  bool printed = painter.begin(&printer);
  if (printed) {
    painter.drawImage(QRect(0, 0, printer.width(), printer.height()), bitmap);
    printed = painter.end() && printer.printerState() != QPrinter::Error;
  }
  if (printed) return PrintOutcome::Printed;
  const bool toFile = printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
  const QString target = toFile ? QDir::toNativeSeparators(printer.outputFileName()) : printer.printerName();
  QString text = LoadLocalString(kPrintFailedString, language);
  if (!target.isEmpty()) text += QString(" (%1)").arg(target);
  AppDialogs().MessageBox(text, MessageButtons::Ok, window);
  return PrintOutcome::Failed;
}
