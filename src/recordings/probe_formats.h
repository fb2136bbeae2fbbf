#pragma once
// The probe of each container format, behind ProbeRecording.
#include <QString>
#include <cstdint>

class RecordingFile;

// 0 refused, 1 finished camera recording, 2 unfinished recording.
int ProbeMp4(const RecordingFile& file);
// 0 refused, else the total frame count; sets the sidecar flag.
int ProbeAvi(const RecordingFile& file, const QString& path, std::uint8_t* sidecar);
// Writes one diagnostic line of the probe.
void ProbeDiagnostic(const char* text);
