// A later start's request to the running copy, as the socket hands it over:
// the bytes so far at two cut points, then the whole. A whole request goes
// back through the encoder and must read the same.
#include <QByteArray>
#include <cstdint>

#include "platform/instance_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ParseInstanceRequest(bytes.left(bytes.size() / 3));
  ParseInstanceRequest(bytes.left(bytes.size() - 1));
  const InstanceRequest request = ParseInstanceRequest(bytes);
  if (request.kind == InstanceRequest::Kind::Whole) {
    const InstanceRequest again = ParseInstanceRequest(EncodeInstanceRequest(request.paths));
    if (again.kind != InstanceRequest::Kind::Whole || again.paths != request.paths) __builtin_trap();
  }
  return 0;
}
