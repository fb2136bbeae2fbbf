/*
 * Turns the URLs of a drop into a begin message, one message per existing local path, and an end
 * message, all sent to one window.
 */
#include "skin/controls/drop_forward.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/message_ids.h"
#include "platform/window_message.h"

namespace {

constexpr int kMaxDropPath = 1023;  // UTF-16 units of one dropped path

}  // namespace

bool CanForwardDrop(const QMimeData* data) { return data && data->hasUrls(); }

void ForwardDroppedFiles(WindowHandle view, const QMimeData* data) {
  if (!view || !CanForwardDrop(data)) return;
  const QList<QUrl> urls = data->urls();
  // The count covers all URLs, taken before the checks in the loop, so it is an upper bound for
  // the items sent.
  SendMessage(view, WM_DROP_BEGIN, 0, urls.size());
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || path.size() > kMaxDropPath) continue;
    const QFileInfo info(path);
    if (!info.exists()) continue;
    SendMessage(view, WM_DROP_ITEM, info.isDir() ? 1 : 0,
                reinterpret_cast<LParam>(path.utf16()));
  }
  SendMessage(view, WM_DROP_END);
}
