#pragma once
// The component ids of the shipped skin, one name per id, grouped by the
// window that builds them. ResStorage looks rectangles and images up by
// these ids; the skin generator writes the items under the same ids.
#include <cstdint>

namespace skin_component {

// The main view.
inline constexpr std::int32_t kFrame = 0x1000001e;  // its size is the frame's least size
inline constexpr std::int32_t kVideo0 = 0x1000001b;
inline constexpr std::int32_t kVideo1 = 0x1000001c;
inline constexpr std::int32_t kTitleBar = 0x10000016;
inline constexpr std::int32_t kClose = 0x10000002;
inline constexpr std::int32_t kMinimise = 0x10000003;
inline constexpr std::int32_t kLeftBorder = 0x10000017;
inline constexpr std::int32_t kRightBorder = 0x10000019;
inline constexpr std::int32_t kBottomBar = 0x1000001a;
inline constexpr std::int32_t kPrevious = 0x1000000b;
inline constexpr std::int32_t kPlay = 0x1000000c;
inline constexpr std::int32_t kPause = 0x10000011;  // laid out on the play button's place
inline constexpr std::int32_t kStop = 0x1000000d;
inline constexpr std::int32_t kStep = 0x1000000e;
inline constexpr std::int32_t kNext = 0x1000000f;
inline constexpr std::int32_t kSnapshotMenu = 0x10000010;
inline constexpr std::int32_t kDefog = 0x10000013;
inline constexpr std::int32_t kMap = 0x10000012;
inline constexpr std::int32_t kShowList = 0x10000008;
inline constexpr std::int32_t kSubPanel = 0x1000000a;  // holds the volume and rate sliders
inline constexpr std::int32_t kVolume = 0x10000005;
inline constexpr std::int32_t kRate = 0x10000009;
inline constexpr std::int32_t kProgress = 0x10000015;
inline constexpr std::int32_t kSpeedText = 0x1000005d;
inline constexpr std::int32_t kKmh = 0x1000002a;
inline constexpr std::int32_t kMph = 0x1000002b;
inline constexpr std::int32_t kRateText = 0x10000029;

// The full-screen control panel.
inline constexpr std::int32_t kPanelBackground = 0x10000001;
inline constexpr std::int32_t kPanelPrevious = 0x10000040;
inline constexpr std::int32_t kPanelPlay = 0x10000041;
inline constexpr std::int32_t kPanelPause = 0x10000042;
inline constexpr std::int32_t kPanelStop = 0x10000043;
inline constexpr std::int32_t kPanelStep = 0x10000044;
inline constexpr std::int32_t kPanelNext = 0x10000045;
inline constexpr std::int32_t kPanelSnapshotMenu = 0x10000046;
inline constexpr std::int32_t kPanelDefog = 0x10000047;
inline constexpr std::int32_t kPanelProgress = 0x10000048;
inline constexpr std::int32_t kPanelVolume = 0x10000049;
inline constexpr std::int32_t kPanelRate = 0x1000004a;
inline constexpr std::int32_t kPanelSpeedText = 0x1000005e;
inline constexpr std::int32_t kPanelKmh = 0x1000002c;
inline constexpr std::int32_t kPanelMph = 0x1000002d;
inline constexpr std::int32_t kPanelRateText = 0x1000004b;

// The recording list panel.
inline constexpr std::int32_t kListPanel = 0x100000cd;
inline constexpr std::int32_t kList = 0x10000006;
inline constexpr std::int32_t kListBackground = 0x100000c8;
inline constexpr std::int32_t kListBar = 0x100000c9;
inline constexpr std::int32_t kListAdd = 0x100000ca;
inline constexpr std::int32_t kListDelete = 0x100000cb;
inline constexpr std::int32_t kListClose = 0x100000cc;

// The map panel.
inline constexpr std::int32_t kMapPanel = 0x10000027;
inline constexpr std::int32_t kMapTitleBar = 0x10000022;
inline constexpr std::int32_t kMapClose = 0x10000026;
inline constexpr std::int32_t kMapLeftBorder = 0x10000023;
inline constexpr std::int32_t kMapRightBorder = 0x10000024;
inline constexpr std::int32_t kMapBottomBorder = 0x10000025;
inline constexpr std::int32_t kMapBrowser = 0x10000028;

// The defog dialog.
inline constexpr std::int32_t kDefogDialog = 0x1000006f;
inline constexpr std::int32_t kDefogPictureArea = 0x1000006a;
inline constexpr std::int32_t kDefogTitleBar = 0x10000065;
inline constexpr std::int32_t kDefogToolBar = 0x10000066;
inline constexpr std::int32_t kDefogRule = 0x10000068;  // between the picture and the tools
inline constexpr std::int32_t kDefogStrengthFrame = 0x10000069;
inline constexpr std::int32_t kDefogStrength = 0x10000076;
inline constexpr std::int32_t kDefogStrengthText = 0x10000077;
inline constexpr std::int32_t kDefogSave = 0x1000006c;
inline constexpr std::int32_t kDefogPrint = 0x1000006d;
inline constexpr std::int32_t kDefogClose = 0x1000006e;
inline constexpr std::int32_t kDefogZoomIn = 0x10000070;
inline constexpr std::int32_t kDefogZoomOut = 0x10000071;
inline constexpr std::int32_t kDefogFit = 0x10000072;

}  // namespace skin_component
