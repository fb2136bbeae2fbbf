#pragma once
// What a second start of the viewer sends to the running copy over its local
// socket, and what it answers:
//   "raise\n"                         raise the window;
//   "open\n" PATH "\n" ... "\n" "\n"  open the paths (the file system's bytes,
//                                     percent-encoded, one a line, in order),
//                                     then raise;
// answered with "raised\n" once the request is whole.
#include <QByteArray>
#include <QStringList>

struct InstanceRequest {
  enum class Kind {
    Incomplete,  // a beginning of a request: more bytes are to come
    Invalid,     // not a request of ours, or longer than kMaxInstanceRequestBytes
    Whole,       // a whole request: raise, after opening the paths (if any)
  };
  Kind kind = Kind::Incomplete;
  QStringList paths;
};

inline constexpr qsizetype kMaxInstanceRequestBytes = 4 * 1024 * 1024;
inline const QByteArray kInstanceRaisedAnswer = "raised\n";

// Reads the bytes received so far.
InstanceRequest ParseInstanceRequest(const QByteArray& received);
// The request for `paths` (a plain raise when there are none).
QByteArray EncodeInstanceRequest(const QStringList& paths);
