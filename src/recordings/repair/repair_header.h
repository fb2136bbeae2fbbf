#pragma once
// The MP4 header written in front of the scanned media data: 'ftyp', 'moov'
// built from the camera's own header templates, a 'free' box and the 'mdat'
// box header, together exactly headerSpace bytes.
#include <cstdint>
#include <ctime>
#include <vector>

#include "recordings/repair/repair_scan.h"

// Seconds added to the current time for the header's creation time.
inline constexpr std::int64_t kRepairTimeOffset = 14400;

// The header region for D bytes of media data: 64, 160 or 256 KiB.
std::uint32_t HeaderSpaceFor(std::uint64_t dataLength);

// Creation time in the MP4 format's seconds since 1904 (low 32 bits).
std::uint32_t RepairCreationTime(std::time_t now);

// True when the scan has enough samples to be worth repairing: more than 10
// video samples, at least one sync sample and one per 100 video samples.
bool RepairScanUsable(const RepairScan& scan);

// The 'ftyp' box every repaired file begins with (32 bytes).
std::vector<std::uint8_t> RepairFileTypeBox();

// The header bytes for the scan: the region of HeaderSpaceFor(D), grown in
// steps of 64 KiB while 'moov' with the smallest 'free' box would not fit.
// The region's size is bytes.size(). Empty when the file's offsets would not
// fit the 32-bit tables.
std::vector<std::uint8_t> BuildRepairHeaderBytes(const RepairScan& scan, std::uint32_t creationTime);
