/*
 * Holds the fixed rows the view builds its controls from and hands them out as a read-only span.
 * Parents stand before their children, since rows are created in order: the title bar before its
 * buttons, the bottom bar before the sub panel, the sub panel before its sliders. Slots count
 * separately for buttons, sliders and labels, so a slot number means something only together with
 * its kind.
 */
#include "app/view/view_components.h"

#include "app/view/view_ids.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"

namespace {

using K = ViewControlKind;
using P = ViewParent;
// The base flags of every button row; the step button alone adds BTN_REPEAT.
constexpr std::uint32_t kButton = SKIN_HOVER | BTN_SHAPED;
constexpr std::uint32_t kSlider = SKIN_BACKBUFFER | SKIN_PARENT_BACKGROUND;
constexpr std::uint32_t kBar = LBL_THREE_PART | SKIN_BACKBUFFER | LBL_GRIP;
constexpr std::uint32_t kBorder = LBL_TILE_VERTICAL | LBL_GRIP;

// The two closing bools are visible and barChild. Pause starts hidden while Play shows, and
// kLblMph starts hidden while kLblKmh shows. The volume and rate sliders are not bar children
// because their parent, the sub panel, already moves with the centre; moving them too would shift
// them twice. The progress slider is not one either: the layout stretches it instead.
constexpr ViewControlRow kTable[] = {
    {K::Label, kLblTitleBar, 0x10000016, 20020, P::View, kBar, 0, kGripLeft | kGripRight | kGripTop, true, false},
    {K::Button, kBtnClose, 0x10000002, ID_CLOSE, P::TitleBar, kButton, 193, 0, true, false},
    {K::Button, kBtnMinimise, 0x10000003, ID_MINIMIZE, P::TitleBar, kButton, 192, 0, true, false},
    {K::Label, kLblLeftBorder, 0x10000017, 20021, P::View, kBorder, 0, kGripLeft, true, false},
    {K::Label, kLblRightBorder, 0x10000019, 20023, P::View, kBorder, 0, kGripRight, true, false},
    {K::Label, kLblBottomBar, 0x1000001a, 20024, P::View, kBar, 0, kGripLeft | kGripRight | kGripBottom, true,
     false},
    {K::Button, kBtnPrevious, 0x1000000b, ID_PREVIOUS, P::BottomBar, kButton, 181, 0, true, true},
    {K::Button, kBtnPlay, 0x1000000c, ID_PLAY, P::BottomBar, kButton, 183, 0, true, true},
    {K::Button, kBtnPause, 0x10000011, ID_PAUSE, P::BottomBar, kButton, 182, 0, false, true},
    {K::Button, kBtnStop, 0x1000000d, ID_STOP, P::BottomBar, kButton, 184, 0, true, true},
    {K::Button, kBtnStep, 0x1000000e, ID_STEP, P::BottomBar, kButton | BTN_REPEAT, 185, 0, true, true},
    {K::Button, kBtnNext, 0x1000000f, ID_NEXT, P::BottomBar, kButton, 186, 0, true, true},
    {K::Button, kBtnSnapshotMenu, 0x10000010, ID_SNAPSHOT_MENU, P::BottomBar, kButton, 187, 0, true, true},
    {K::Button, kBtnDefog, 0x10000013, ID_DEFOG, P::BottomBar, kButton, 189, 0, true, true},
    {K::Button, kBtnMap, 0x10000012, ID_MAP, P::BottomBar, kButton, 188, 0, true, true},
    {K::Button, kBtnShowList, 0x10000008, ID_SHOW_LIST, P::BottomBar, kButton, 197, 0, true, false},
    {K::Label, kLblSubPanel, 0x1000000a, 20024, P::BottomBar, SKIN_BACKBUFFER, 0, 0, true, true},
    {K::Slider, kSliderVolume, 0x10000005, ID_VOLUME, P::SubPanel, kSlider, 0, 0, true, false},
    {K::Slider, kSliderRate, 0x10000009, ID_SPEED, P::SubPanel, kSlider, 0, 0, true, false},
    {K::Slider, kSliderProgress, 0x10000015, ID_PROGRESS, P::BottomBar, kSlider, 0, 0, true, false},
    {K::Label, kLblSpeed, 0x1000005d, 20025, P::BottomBar, LBL_TEXT, 0, 0, true, true},
    {K::Label, kLblKmh, 0x1000002a, 20028, P::BottomBar, 0, 0, 0, true, true},
    {K::Label, kLblMph, 0x1000002b, 20029, P::BottomBar, 0, 0, 0, false, true},
    {K::Label, kLblRate, 0x10000029, 20027, P::BottomBar, LBL_TEXT, 0, 0, true, true},
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run.
std::span<const ViewControlRow> ViewControlTable() { return kTable; }
