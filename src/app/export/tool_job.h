#pragma once
// One run of roavix-tool for the viewer (a clip export, an evidence bundle):
// started with an argument list, never through a shell; its progress read
// from the lines it writes on stderr ("export:  42%", "copying ... (2 of
// 3)"); cancelled with SIGTERM, on which the tool removes what it began;
// its own last message kept for the user. UI thread only.
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class ToolJob final : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { NotStarted, Running, Done, Cancelled, Failed };

  ToolJob(QString program, QStringList args, QObject* parent = nullptr);
  ~ToolJob() override;

  void Start();
  // Asks the tool to stop; finished() follows once it has.
  void Cancel();
  // Cancel, then waits for the tool to end (killed if it will not).
  void CancelAndWait();
  Outcome Result() const { return outcome; }
  // 0..100, -1 before the first progress line.
  int Percent() const { return percent; }
  // The tool's message on failure (its last "roavix-tool: ..." line, else
  // its last line, else why it did not run).
  QString Message() const { return message; }
  const QStringList& Arguments() const { return args; }

 signals:
  void progressed(int percent);
  void finished();

 private:
  void ReadProgress();
  void Finish();

  QString program;
  QStringList args;
  QProcess process;
  QByteArray err;  // every byte of stderr so far
  Outcome outcome = Outcome::NotStarted;
  int percent = -1;
  bool cancelled = false;
  QString message;
};

// The percent the tool's stderr tells last, -1 for none.
int ToolProgressPercent(const QByteArray& err);
// The message for the user from the tool's stderr.
QString ToolFailureMessage(const QByteArray& err);
