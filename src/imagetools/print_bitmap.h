#pragma once
// Printing one picture on one landscape page, stretched over the whole
// printable area, without caption, margin or header.
#include <QPageLayout>
#include <QPrinter>
#include <QString>

class QImage;
class QWidget;

// The program's selected printer: what the print dialog offers next time.
// Set by every confirmed print dialog, with the choices made there (its own
// orientation included); the printing itself never changes it.
struct PrinterChoice {
  bool chosen = false;  // false until the first confirmed print dialog
  QPrinter::OutputFormat outputFormat = QPrinter::NativeFormat;
  QString printerName;
  QString outputFileName;
  QPageLayout pageLayout;
  QPrinter::ColorMode colorMode = QPrinter::Color;
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
  int copyCount = 1;
  bool collateCopies = true;
};
const PrinterChoice& SelectedPrinter();

// Asks for the printer with AppDialogs().Print (owned by window), then prints
// the picture as the document "KVT". A cancelled dialog prints nothing and
// changes nothing; a null picture asks nothing.
void PrintBitmap(QWidget* window, const QImage& bitmap);
