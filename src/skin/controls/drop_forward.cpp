#include "skin/controls/drop_forward.h"

#include <QUrl>
#include <sys/stat.h>

#include "platform/message_ids.h"
#include "platform/native_path.h"
#include "platform/window_message.h"

namespace {

constexpr int kMaxDropPath = 1023;  // UTF-16 units of one dropped path

}  // namespace

bool CanForwardDrop(const QMimeData* data) { return data && data->hasUrls(); }

void ForwardDroppedFiles(WindowHandle view, const QMimeData* data) {
  if (!view || !CanForwardDrop(data)) return;
  const QList<QUrl> urls = data->urls();
  SendMessage(view, WM_DROP_BEGIN, 0, urls.size());
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    // The path's own bytes: a name that is not UTF-8 stays percent-encoded in
    // the URL, which toLocalFile would turn into replacement characters.
    const QString path = PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    if (path.isEmpty() || path.size() > kMaxDropPath) continue;
    struct stat info;
    if (::stat(NativePath(path).constData(), &info) != 0) continue;
    SendMessage(view, WM_DROP_ITEM, S_ISDIR(info.st_mode) ? 1 : 0, reinterpret_cast<LParam>(path.utf16()));
  }
  SendMessage(view, WM_DROP_END);
}
