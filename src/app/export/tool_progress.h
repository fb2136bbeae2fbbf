#pragma once
// A tool job under a window-modal progress dialog: the bar follows the
// tool's progress line, Cancel stops the tool. Returns once the tool ended.
#include <QString>
#include <cstdint>
#include <functional>

#include "app/export/tool_job.h"

class QWidget;

// started (may be empty) is called once the job runs, with the dialog open.
ToolJob::Outcome RunToolJobWithProgress(ToolJob& job, const QString& text, std::uint16_t language, QWidget* parent,
                                        const std::function<void(ToolJob&)>& started);
