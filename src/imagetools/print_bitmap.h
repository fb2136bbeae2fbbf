#pragma once
// Printing one picture on one landscape page, stretched over the whole
// printable area, without caption, margin or header.
#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <cstdint>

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

// The message for a print that failed, followed by " (printer or file)".
inline constexpr int kPrintFailedString = 250;

enum class PrintOutcome { Cancelled, Printed, Failed };

// The user's documents folder (the home folder when there is none).
QString DefaultPdfFolder();
// "snapshot.pdf" in folder, or "snapshot-2.pdf", "snapshot-3.pdf"... when
// that name is taken.
QString FreePdfName(const QString& folder);

// Asks for the printer with AppDialogs().Print (owned by window), then prints
// the picture as the document "KVT". The dialog always offers printing to a
// PDF file; with no printer installed (and nothing chosen before) it starts
// on a PDF file in pdfFolder that does not exist yet. A print that fails is
// told in a message in `language`. A cancelled dialog prints nothing and
// changes nothing; a null picture asks nothing.
PrintOutcome PrintBitmap(QWidget* window, const QImage& bitmap, std::uint16_t language,
                         const QString& pdfFolder = DefaultPdfFolder());
