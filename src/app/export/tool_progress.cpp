#include "app/export/tool_progress.h"

#include <QEventLoop>
#include <QProgressDialog>

#include "skin/local_strings.h"

namespace {

constexpr int kCancelString = 335;

}  // namespace

ToolJob::Outcome RunToolJobWithProgress(ToolJob& job, const QString& text, std::uint16_t language, QWidget* parent,
                                        const std::function<void(ToolJob&)>& started) {
  QProgressDialog dialog(text, LoadLocalString(kCancelString, language), 0, 100, parent);
  dialog.setObjectName("ToolProgress");
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(0);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setValue(0);
  QObject::connect(&job, &ToolJob::progressed, &dialog, &QProgressDialog::setValue);
  QObject::connect(&dialog, &QProgressDialog::canceled, &job, &ToolJob::Cancel);
  QEventLoop loop;
  QObject::connect(&job, &ToolJob::finished, &loop, &QEventLoop::quit);
  job.Start();
  dialog.show();
  if (started) started(job);
  if (job.Result() == ToolJob::Outcome::Running) loop.exec();
  // The loop was ended from outside (the program is quitting): the tool
  // stops as on Cancel.
  if (job.Result() == ToolJob::Outcome::Running) job.CancelAndWait();
  return job.Result();
}
