// The repair's scan of an unfinished recording held in memory, the trim of
// its tail and, when usable, the header built for it.
#include <cstdint>

#include "recordings/repair/repair_header.h"
#include "recordings/repair/repair_scan.h"

namespace {

class NoProgress : public RepairProgress {
 public:
  void SetProgress(int) override {}
  bool CancelRequested() const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RepairScan scan;
  NoProgress progress;
  if (ScanRecordingBytes(data, size, scan, progress) != 1) return 0;
  if (!RepairScanUsable(scan)) return 0;
  const std::vector<std::uint8_t> header = BuildRepairHeaderBytes(scan, 0);
  HeaderSpaceFor(scan.dataLength);
  (void)header;
  return 0;
}
