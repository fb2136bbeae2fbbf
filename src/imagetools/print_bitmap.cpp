#include "imagetools/print_bitmap.h"

#include <QImage>
#include <QPainter>

#include "platform/dialogs.h"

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

void PrintBitmap(QWidget* window, const QImage& bitmap) {
  if (bitmap.isNull()) return;
  QPrinter printer(QPrinter::HighResolution);
  Apply(Selected(), printer);
  if (!AppDialogs().Print(printer, window)) return;
  // The choice as made in the dialog becomes the selected printer; only this
  // job is turned to landscape.
  Selected() = ChoiceOf(printer);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(kDocumentName);

  // The painter's origin is the printable area's corner and the device's
  // size is that area in device pixels: the picture covers all of it.
  QPainter painter;
  if (!painter.begin(&printer)) return;
  painter.drawImage(QRect(0, 0, printer.width(), printer.height()), bitmap);
  painter.end();
}
