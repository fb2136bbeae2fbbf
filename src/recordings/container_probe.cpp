#include "recordings/container_probe.h"

#include <atomic>

#include "recordings/probe_formats.h"
#include "recordings/recording_file.h"
#include "recordings/recording_types.h"

namespace {

std::atomic<std::FILE*> diagnostics{nullptr};

}  // namespace

void ProbeDiagnostic(const char* text) {
  std::FILE* out = diagnostics.load();
  std::fputs(text, out ? out : stdout);
}

// The dot stays: "clip.avi" gives "clip.DAT".
QString SidecarPath(const QString& path) { return path.left(path.size() - 3) + "DAT"; }

void SetProbeDiagnostics(std::FILE* stream) { diagnostics.store(stream); }

ProbeOutcome ProbeRecording(int kind, const QString& path) {
  ProbeOutcome out;
  RecordingFile f;
  if (!f.Open(path)) {
    out.held = f.Held();
    out.unreadable = !out.held;
    return out;
  }
  if (f.Size() < kProbeMinSize || f.Size() >= kProbeMaxSize) return out;
  if (kind == KindMp4) out.result = ProbeMp4(f);
  else if (kind == KindAvi) out.result = ProbeAvi(f, path, &out.sidecar);
  return out;
}
