#include "app/view/view_components.h"

#include "app/view/view_ids.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/skin_components.h"

namespace {

using K = ViewControlKind;
using P = ViewParent;
namespace C = skin_component;
// The base flags of every button row; the step button alone adds BTN_REPEAT.
constexpr std::uint32_t kButton = SKIN_HOVER | BTN_SHAPED;
constexpr std::uint32_t kSlider = SKIN_BACKBUFFER | SKIN_PARENT_BACKGROUND;
constexpr std::uint32_t kBar = LBL_THREE_PART | SKIN_BACKBUFFER | LBL_GRIP;
constexpr std::uint32_t kBorder = LBL_TILE_VERTICAL | LBL_GRIP;

constexpr ViewControlRow kTable[] = {
    {K::Label, kLblTitleBar, C::kTitleBar, ID_VIEW_TITLE_BAR, P::View, kBar, 0, kGripLeft | kGripRight | kGripTop, true, false},
    {K::Button, kBtnClose, C::kClose, ID_CLOSE, P::TitleBar, kButton, 193, 0, true, false},
    {K::Button, kBtnMinimise, C::kMinimise, ID_MINIMIZE, P::TitleBar, kButton, 192, 0, true, false},
    {K::Label, kLblLeftBorder, C::kLeftBorder, ID_VIEW_LEFT_BORDER, P::View, kBorder, 0, kGripLeft, true, false},
    {K::Label, kLblRightBorder, C::kRightBorder, ID_VIEW_RIGHT_BORDER, P::View, kBorder, 0, kGripRight, true, false},
    {K::Label, kLblBottomBar, C::kBottomBar, ID_VIEW_BOTTOM_BAR, P::View, kBar, 0, kGripLeft | kGripRight | kGripBottom, true,
     false},
    {K::Button, kBtnPrevious, C::kPrevious, ID_PREVIOUS, P::BottomBar, kButton, 181, 0, true, true},
    {K::Button, kBtnPlay, C::kPlay, ID_PLAY, P::BottomBar, kButton, 183, 0, true, true},
    {K::Button, kBtnPause, C::kPause, ID_PAUSE, P::BottomBar, kButton, 182, 0, false, true},
    {K::Button, kBtnStop, C::kStop, ID_STOP, P::BottomBar, kButton, 184, 0, true, true},
    {K::Button, kBtnStep, C::kStep, ID_STEP, P::BottomBar, kButton | BTN_REPEAT, 185, 0, true, true},
    {K::Button, kBtnNext, C::kNext, ID_NEXT, P::BottomBar, kButton, 186, 0, true, true},
    {K::Button, kBtnSnapshotMenu, C::kSnapshotMenu, ID_SNAPSHOT_MENU, P::BottomBar, kButton, 187, 0, true, true},
    {K::Button, kBtnDefog, C::kDefog, ID_DEFOG, P::BottomBar, kButton, 189, 0, true, true},
    {K::Button, kBtnMap, C::kMap, ID_MAP, P::BottomBar, kButton, 188, 0, true, true},
    {K::Button, kBtnShowList, C::kShowList, ID_SHOW_LIST, P::BottomBar, kButton, 197, 0, true, false},
    {K::Label, kLblSubPanel, C::kSubPanel, ID_VIEW_BOTTOM_BAR, P::BottomBar, SKIN_BACKBUFFER, 0, 0, true, true},
    {K::Slider, kSliderVolume, C::kVolume, ID_VOLUME, P::SubPanel, kSlider, 0, 0, true, false},
    {K::Slider, kSliderRate, C::kRate, ID_SPEED, P::SubPanel, kSlider, 0, 0, true, false},
    {K::Slider, kSliderProgress, C::kProgress, ID_PROGRESS, P::BottomBar, kSlider, 0, 0, true, false},
    {K::Label, kLblSpeed, C::kSpeedText, ID_VIEW_SPEED_TEXT, P::BottomBar, LBL_TEXT, 0, 0, true, true},
    {K::Label, kLblKmh, C::kKmh, ID_VIEW_KMH, P::BottomBar, 0, 0, 0, true, true},
    {K::Label, kLblMph, C::kMph, ID_VIEW_MPH, P::BottomBar, 0, 0, 0, false, true},
    {K::Label, kLblRate, C::kRateText, ID_VIEW_RATE_TEXT, P::BottomBar, LBL_TEXT, 0, 0, true, true},
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run.
std::span<const ViewControlRow> ViewControlTable() { return kTable; }
