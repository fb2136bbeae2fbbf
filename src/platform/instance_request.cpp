#include "platform/instance_request.h"

#include "platform/native_path.h"

namespace {
const QByteArray kRaiseRequest = "raise\n";
const QByteArray kOpenRequest = "open\n";
}  // namespace

InstanceRequest ParseInstanceRequest(const QByteArray& received) {
  using Kind = InstanceRequest::Kind;
  if (received.size() > kMaxInstanceRequestBytes) return {Kind::Invalid, {}};
  if (received == kRaiseRequest) return {Kind::Whole, {}};
  if (kRaiseRequest.startsWith(received) || kOpenRequest.startsWith(received)) return {Kind::Incomplete, {}};
  if (!received.startsWith(kOpenRequest)) return {Kind::Invalid, {}};
  // The list ends at the first empty line ("open\n\n" lists nothing).
  const qsizetype end = received.indexOf("\n\n", kOpenRequest.size() - 1);
  if (end < 0) return {Kind::Incomplete, {}};
  InstanceRequest request{Kind::Whole, {}};
  const QByteArray body = received.mid(kOpenRequest.size(), end + 1 - kOpenRequest.size());
  for (const QByteArray& line : body.split('\n'))
    if (!line.isEmpty()) request.paths << PathFromNative(QByteArray::fromPercentEncoding(line));
  return request;
}

QByteArray EncodeInstanceRequest(const QStringList& paths) {
  if (paths.isEmpty()) return kRaiseRequest;
  QByteArray request = kOpenRequest;
  for (const QString& path : paths) request += NativePath(path).toPercentEncoding("/") + '\n';
  return request + '\n';
}
