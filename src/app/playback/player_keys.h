#pragma once
// The viewer's keyboard: which key does what, as a table, without widgets.
// The main view's key filter looks a key up here and runs the action.
#include <Qt>

enum class PlayerKey {
  None,
  SeekBack,          // Left: 5 s back
  SeekForward,       // Right: 5 s on
  SeekBackLong,      // Shift+Left: 30 s back
  SeekForwardLong,   // Shift+Right: 30 s on
  SeekStart,         // Home
  SeekLastSecond,    // End
  PictureBack,       // ',': the previous picture, paused
  PictureForward,    // '.': the next picture, paused
  Slower,            // '['
  Faster,            // ']'
  NormalSpeed,       // Backspace
  VolumeUp,          // Up
  VolumeDown,        // Down
  Mute,              // m
  FullScreen,        // f or F11
  NextRecording,     // n
  PreviousRecording, // p
  SnapshotMenu,      // Ctrl+S
  KeyList,           // F1 or ?
  MarkIn,            // i: the clip's in mark at the current position
  MarkOut,           // o: its out mark
};

inline constexpr int kKeySeekSeconds = 5;
inline constexpr int kKeySeekLongSeconds = 30;
inline constexpr int kKeyVolumeStep = 8;  // of the engine's 0..128

// The action of a key press (Keypad and Shift only where they mean the same
// key), PlayerKey::None for keys the viewer leaves alone.
PlayerKey PlayerKeyFor(int key, Qt::KeyboardModifiers modifiers);
// Actions that repeat while the key is held.
bool PlayerKeyRepeats(PlayerKey action);

// The rows of the key list page: the keys' names as shown and the string
// number that says what they do.
struct KeyListRow {
  const char* keys;
  int stringNumber;
};
inline constexpr KeyListRow kKeyListRows[] = {
    {"Space", 270},        {"\u2190 / \u2192", 271}, {"Shift+\u2190 / \u2192", 272},
    {"Home / End", 273},   {", / .", 274},           {"[ / ]", 275},
    {"Backspace", 276},    {"\u2191 / \u2193", 277}, {"M", 278},
    {"F / F11", 279},      {"Esc", 280},             {"N / P", 281},
    {"Ctrl+S", 282},       {"F1 / ?", 283},          {"I / O", 340},
};
inline constexpr int kKeyListTitle = 284;
