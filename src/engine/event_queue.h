#pragma once
// The engine's events: SDL's event queue carries them, each with a state and
// its serial, and a semaphore posted with every push lets the event thread
// sleep while the queue is empty. Any thread pushes; the event thread alone
// takes them (event_thread.h).
#include <cstdint>

struct VideoState;

// Registers the engine's event codes (engine_wide.h) and makes the
// semaphore; false when SDL has no codes left or no semaphore.
bool OpenEngineEvents();
// Pushes an engine event carrying the state (or none); false when SDL's
// queue took none.
bool PushEngineEvent(std::uint32_t code, VideoState* vs);
// Waits until the next push, ms at most.
void WaitForEngineEvent(std::uint32_t ms);
