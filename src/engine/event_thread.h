#pragma once
// The engine's event thread: one for the program. It waits on SDL's event
// queue and, for the live recording only, makes picture buffers, shows
// pictures at their time, resumes playing and notes the end; before each
// event it watches for a lost renderer. Other threads reach it through
// PushEngineEvent (event_queue.h).
#include <cstdint>

// Registers the engine's event codes and starts the thread; false when SDL
// has no codes left.
bool StartEventThread();
// Stops the thread and waits for it.
void StopEventThread();
