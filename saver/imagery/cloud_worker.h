// The cloud worker thread: makes one nebula picture whenever the frame thread wants one.
#pragma once

#include <cstdint>

// The worker seeds its random sequence with this; the frame thread sets it (from its millisecond
// clock) before it starts the worker.
extern uint32_t cloudWorkerSeed;

// The thread's body. Sleeps while an image is being made or waits to be taken, makes the next
// one when the state goes back to "wanted", and returns soon after the stop flag is set.
void cloudWorker();
