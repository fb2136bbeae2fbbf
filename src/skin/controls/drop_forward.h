#pragma once
// Files dropped on a skinned control go to its drop target as WM_DROP_BEGIN
// (lParam: number of items), one WM_DROP_ITEM per existing path (wParam 1 for
// a folder, 0 otherwise; lParam: const char16_t*, valid during the call) and
// WM_DROP_END, all sent.
#include <QMimeData>

#include "platform/window_message.h"

// True when the data carries paths a drop would forward.
bool CanForwardDrop(const QMimeData* data);
// Sends the three kinds of message to `target`, the window the control's
// owner named; nothing happens while it is 0.
void ForwardDroppedFiles(WindowHandle target, const QMimeData* data);
