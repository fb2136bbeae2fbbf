#pragma once
// Files dropped on a skinned control go to the main view as WM_DROP_BEGIN
// (lParam: number of items), one WM_DROP_ITEM per existing path (wParam 1 for
// a folder, 0 otherwise; lParam: const char16_t*, valid during the call) and
// WM_DROP_END, all sent.
#include <QMimeData>

// True when the data carries paths a drop would forward.
bool CanForwardDrop(const QMimeData* data);
// Sends the three kinds of message to mainViewWindow; nothing happens while
// it is not set.
void ForwardDroppedFiles(const QMimeData* data);
