// Roavix: start-up. The command line (before anything of Qt, so that the help
// answers without a display); one copy per user (a second start hands its
// paths to the first); the string bundle must load; then the main frame with
// the main view. SIGTERM, SIGINT and SIGHUP end it as closing the window does.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <clocale>
#include <cstdio>

#include "app/child_view.h"
#include "app/command_line.h"
#include "app/main_frame.h"
#include "app/snapshot/view_snapshot.h"
#include "app/view/view_playback.h"
#include "app/view/view_state_keeper.h"
#include "platform/dialogs.h"
#include "platform/logging_dialogs.h"
#include "platform/native_path.h"
#include "platform/program_files.h"
#include "platform/qt_dialogs.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "recordings/map/map_dlg.h"
#include "roavix_version.h"
#include "skin/local_strings.h"

namespace {

// Debug messages, the web engine's account of its graphics set-up and the
// browser's own log lines are for developers: off unless asked for with
// --verbose. QT_LOGGING_RULES still has the last word, and a --log-level in
// QTWEBENGINE_CHROMIUM_FLAGS too (it comes after ours).
void SetLoggingRules(bool verbose) {
  QLoggingCategory::setFilterRules(verbose ? QStringLiteral("roavix.*.debug=true")
                                           : QStringLiteral("*.debug=false\nqt.webenginecontext.info=false"));
  if (!verbose) {
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3" + (flags.isEmpty() ? QByteArray() : " " + flags));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  // Paths as bytes: a name that is not UTF-8 still names its file.
  const CommandLine command = ParseCommandLine(NativeArguments(argc, argv, 1), AbsoluteCleanPath("."));
  switch (command.action) {
    case CommandLine::Action::Help:
      std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("roavix %s\n", ROAVIX_VERSION);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "%s\n\n%s", command.error.toLocal8Bit().constData(),
                   CommandLineHelp().toLocal8Bit().constData());
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  SetLoggingRules(command.verbose);
  PrepareMapBrowser();
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Roavix");
  QApplication::setApplicationName("Roavix");

  // ROAVIX_DIALOGS=log: no user to ask (smoke tests); questions go to stderr.
  QtDialogs qtDialogs;
  LoggingDialogs loggingDialogs;
  if (qEnvironmentVariable("ROAVIX_DIALOGS") == "log")
    SetAppDialogs(&loggingDialogs);
  else
    SetAppDialogs(&qtDialogs);

  SingleInstance instance;
  switch (instance.Start(command.paths)) {
    case SingleInstance::Role::HandedOver:
      return 0;
    case SingleInstance::Role::Failed:
      std::fprintf(stderr, "roavix: %s\n", qPrintable(instance.Message()));
      return 1;
    case SingleInstance::Role::Alone:
      std::fprintf(stderr, "roavix: %s; later starts open windows of their own\n", qPrintable(instance.Message()));
      break;
    case SingleInstance::Role::First:
      break;
  }

  // From here on a signal ends the program from the event loop (or the loop
  // of whatever dialog is open): the frame closes as its close button closes
  // it, every loop returns, and the view shuts down below.
  CMainFrame* runningFrame = nullptr;
  QuitSignals quitSignals([&runningFrame](int) {
    if (runningFrame) runningFrame->close();
    QCoreApplication::exit(0);
  });
  const auto endStatus = [](int result) {
    return QuitSignals::Received() ? QuitSignals::ExitStatus(QuitSignals::Received()) : result;
  };
  if (command.resetSettings) ForgetViewState();

  const QString bundlePath = BesideProgram(StringBundleFileName());
  QString bundleError;
  if (!LoadStringBundle(bundlePath, &bundleError)) {
    // Where it was looked for, or which file did not load and why, on stderr and in the box.
    const QString detail = QFileInfo::exists(bundlePath)
                               ? QString("cannot be read: %1 (%2)").arg(bundlePath, bundleError)
                               : MissingProgramFileMessage(StringBundleFileName());
    std::fprintf(stderr, "roavix: %s\n", qPrintable(detail));
    AppDialogs().MessageBox(QString("Load %1 fail!!").arg(StringBundleFileName()) + "\n" + detail);
    return endStatus(1);
  }

  // A frame that cannot be created (the resource archive is damaged; the user
  // has been told) ends the program normally.
  int result = 0;
  {
    CMainFrame frame;
    runningFrame = &frame;
    // Later starts' paths wait until the view is up and no dialog is open.
    bool viewReady = false;
    instance.SetHandlers([&frame] { frame.RestoreAndRaise(); },
                         [&frame](const QStringList& paths) {
                           if (frame.View()) frame.View()->AddPaths(paths);
                         },
                         [&viewReady] {
                           return viewReady && !QApplication::activeModalWidget() &&
                                  !QApplication::activePopupWidget();
                         });
    const bool created = frame.Create();
    // The web engine, started with the map panel, sets the signals back to
    // their default actions.
    QuitSignals::Install();
    if (created && !QuitSignals::Received()) {
      // Playback on the engine, for the view's life.
      ViewPlayback playback(*frame.View());
      frame.View()->SetPlayback(&playback);
      // Snapshots of the picture on screen: save, print, defog.
      CChildView& view = *frame.View();
      ViewSnapshot snapshot(
          &view, playback.Player(), [&playback] { playback.Pause(); },
          [&playback] { playback.FullScreen().LeaveFullScreen(); }, *view.DefogDialog(), AppDialogs(),
          view.Language());
      view.SetSnapshot(&snapshot);
      // What the last run remembered; written again as it changes and at the end.
      ViewStateKeeper remembered(view, playback.Controller(), playback.FullScreen());
      // The save dialog suggests the recording's name and second, in the
      // folder of the last picture saved.
      snapshot.Controller().SetPictureName([&playback] {
        return SnapshotFileName(playback.Controller().CurrentKey(), playback.Player().PositionUs());
      });
      snapshot.Controller().SetFolder(remembered.Current().snapshotFolder);
      snapshot.Controller().onSavedIn = [&remembered](const QString& folder) { remembered.SetSnapshotFolder(folder); };
      frame.show();
      frame.repaint();
      // What the command line named, once the view exists.
      if (!command.paths.isEmpty()) frame.View()->AddPaths(command.paths);
      viewReady = true;
      // A signal that came while the view was being made ends it here.
      if (!QuitSignals::Received()) result = QApplication::exec();
      remembered.Save();
      view.SetSnapshot(nullptr);
      playback.Shutdown();
      view.SetPlayback(nullptr);
    }
    runningFrame = nullptr;
    instance.SetHandlers({}, {});
  }
  UnloadStringBundle();
  SetAppDialogs(nullptr);
  return endStatus(result);
}
