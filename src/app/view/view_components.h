#pragma once
// The table of the main view's skinned controls: for each, its skin
// component, window id, parent, flags, tooltip and settings. The view builds
// its controls from it in the table's order.
#include <cstdint>
#include <span>

enum class ViewControlKind { Button, Slider, Label };
enum class ViewParent { View, TitleBar, BottomBar, SubPanel };

// Where the control lives in the view (its slot in the view's arrays).
enum ViewButton : int {
  kBtnClose, kBtnMinimise, kBtnPrevious, kBtnPlay, kBtnPause, kBtnStop, kBtnStep, kBtnNext,
  kBtnSnapshotMenu, kBtnDefog, kBtnMap, kBtnShowList, kViewButtonCount
};
enum ViewSlider : int { kSliderVolume, kSliderRate, kSliderProgress, kViewSliderCount };
enum ViewLabel : int {
  kLblTitleBar, kLblLeftBorder, kLblRightBorder, kLblBottomBar, kLblSubPanel, kLblSpeed, kLblKmh, kLblMph,
  kLblRate, kViewLabelCount
};

struct ViewControlRow {
  ViewControlKind kind;
  int slot;                 // ViewButton, ViewSlider or ViewLabel
  std::int32_t component;
  int id;
  ViewParent parent;
  std::uint32_t flags;
  int tooltip;              // string number, 0 for none
  std::uint32_t dragType;   // frame pieces: which parts move or resize the frame
  bool visible;
  bool barChild;            // moves with the bar's centre in the layout
};

// In creation order.
std::span<const ViewControlRow> ViewControlTable();

// Slider settings.
inline constexpr int kVolumeMax = 128, kVolumeStart = 50;
inline constexpr int kRateMax = 6, kRateStart = 3;
inline constexpr int kProgressMax = 100;
