#pragma once
// The program's numbered window messages. Custom messages keep their numbers
// (10001...); the framework's command and scroll messages get numbers of their
// own in Qt's user range.
#include <QEvent>

enum WindowMessageId : int {
  WM_COMMAND = QEvent::User + 0x0111,  // wParam: command id
  WM_HSCROLL = QEvent::User + 0x0114,  // wParam: code low 16 bits, position high 16; lParam: source handle
  WM_CLOSE_FRAME = QEvent::User + 0x0010,

  WM_LOADING_TEXT = 10001,  // lParam: const char16_t*, valid during the call
  WM_OPEN_FOLDER = 10002,
  WM_ADD_FILE = 10003,
  WM_LIST_CONTEXT_MENU = 10005,
  WM_LIST_HEADER_CLICK = 10006,
  WM_RENDER_RESET = 10007,
  WM_PLAYBACK_ERROR = 10009,
  WM_SEEK_TO_POSITION = 10010,
  WM_TOGGLE_PLAY = 10011,
  WM_DRAW_CHILD_BACKGROUND = 10012,
  WM_DROP_BEGIN = 10014,
  WM_DROP_ITEM = 10015,
  WM_DROP_END = 10016,
};
