#include "app/playback/player_keys.h"

namespace {

struct KeyRow {
  int key;
  bool shift;  // the row wants Shift held; rows without it refuse Shift
  PlayerKey action;
};

// Keys without Ctrl or Alt. Characters typed with Shift on most layouts
// ('?' and the brackets on some) come with Shift set: those rows take either.
const KeyRow kPlainKeys[] = {
    {Qt::Key_Left, false, PlayerKey::SeekBack},
    {Qt::Key_Right, false, PlayerKey::SeekForward},
    {Qt::Key_Left, true, PlayerKey::SeekBackLong},
    {Qt::Key_Right, true, PlayerKey::SeekForwardLong},
    {Qt::Key_Home, false, PlayerKey::SeekStart},
    {Qt::Key_End, false, PlayerKey::SeekLastSecond},
    {Qt::Key_Comma, false, PlayerKey::PictureBack},
    {Qt::Key_Period, false, PlayerKey::PictureForward},
    {Qt::Key_Backspace, false, PlayerKey::NormalSpeed},
    {Qt::Key_Up, false, PlayerKey::VolumeUp},
    {Qt::Key_Down, false, PlayerKey::VolumeDown},
    {Qt::Key_M, false, PlayerKey::Mute},
    {Qt::Key_F, false, PlayerKey::FullScreen},
    {Qt::Key_F11, false, PlayerKey::FullScreen},
    {Qt::Key_N, false, PlayerKey::NextRecording},
    {Qt::Key_P, false, PlayerKey::PreviousRecording},
    {Qt::Key_F1, false, PlayerKey::KeyList},
    {Qt::Key_I, false, PlayerKey::MarkIn},
    {Qt::Key_O, false, PlayerKey::MarkOut},
};

// Keys that are characters whichever modifier a layout needs for them.
const KeyRow kCharacterKeys[] = {
    {Qt::Key_BracketLeft, false, PlayerKey::Slower},
    {Qt::Key_BracketRight, false, PlayerKey::Faster},
    {Qt::Key_Question, false, PlayerKey::KeyList},
};

}  // namespace

PlayerKey PlayerKeyFor(int key, Qt::KeyboardModifiers modifiers) {
  modifiers &= ~Qt::KeypadModifier;
  const bool control = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & (Qt::AltModifier | Qt::MetaModifier);
  const bool shift = modifiers & Qt::ShiftModifier;
  if (alt) return PlayerKey::None;
  if (control) return key == Qt::Key_S && !shift ? PlayerKey::SnapshotMenu : PlayerKey::None;
  for (const KeyRow& row : kCharacterKeys)
    if (row.key == key) return row.action;
  for (const KeyRow& row : kPlainKeys)
    if (row.key == key && row.shift == shift) return row.action;
  return PlayerKey::None;
}

bool PlayerKeyRepeats(PlayerKey action) {
  switch (action) {
    case PlayerKey::SeekBack:
    case PlayerKey::SeekForward:
    case PlayerKey::SeekBackLong:
    case PlayerKey::SeekForwardLong:
    case PlayerKey::PictureBack:
    case PlayerKey::PictureForward:
    case PlayerKey::VolumeUp:
    case PlayerKey::VolumeDown:
      return true;
    default:
      return false;
  }
}
