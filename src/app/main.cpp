// Roavix: start-up. One copy per user; the string bundle must load; then the
// main frame with the main view.
#include <QApplication>
#include <QScreen>
#include <clocale>

#include "app/child_view.h"
#include "app/main_frame.h"
#include "app/playback/view_playback.h"
#include "platform/dialogs.h"
#include "platform/logging_dialogs.h"
#include "platform/process_values.h"
#include "platform/program_files.h"
#include "platform/qt_dialogs.h"
#include "platform/single_instance.h"
#include "skin/local_strings.h"

namespace {

void ReadScreenSize() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    screenSize.width = screen->geometry().width();
    screenSize.height = screen->geometry().height();
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Roavix");
  QApplication::setApplicationName("Roavix");
  ReadScreenSize();

  // ROAVIX_DIALOGS=log: no user to ask (smoke tests); questions go to stderr.
  QtDialogs qtDialogs;
  LoggingDialogs loggingDialogs;
  if (qEnvironmentVariable("ROAVIX_DIALOGS") == "log")
    SetAppDialogs(&loggingDialogs);
  else
    SetAppDialogs(&qtDialogs);

  SingleInstance instance;
  if (instance.AskFirstCopyToRaise()) return 0;

  const QString bundlePath = BesideProgram(StringBundleFileName());
  if (!LoadStringBundle(bundlePath)) {
    AppDialogs().MessageBox(QString("Load %1 fail!!").arg(StringBundleFileName()));
    return 1;
  }

  // A frame that cannot be created (the resource archive is damaged; the user
  // has been told) ends the program normally.
  int result = 0;
  {
    CMainFrame frame;
    instance.BecomeFirstCopy([&frame] { frame.RestoreAndRaise(); });
    if (frame.Create()) {
      // Playback on the engine, for the view's life.
      ViewPlayback playback(*frame.View());
      frame.View()->SetPlayback(&playback);
      frame.show();
      frame.repaint();
      // Files named on the command line will be opened here.
      result = QApplication::exec();
      playback.Shutdown();
      frame.View()->SetPlayback(nullptr);
    }
  }
  UnloadStringBundle();
  SetAppDialogs(nullptr);
  return result;
}
