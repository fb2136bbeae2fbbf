#pragma once
// The string numbers of the clip's items, in a row's menu and in the clip
// menu alike.

inline constexpr int kExportClipString = 328;
inline constexpr int kExportBurnedString = 329;
inline constexpr int kBundleString = 330;
