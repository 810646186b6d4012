// Starting and stopping the cloud worker thread, and the cloud image buffer's lifetime.
#pragma once

// Allocates the cloud image and starts `entry` on the worker thread; the worker is not started
// when the buffer cannot be allocated, and the buffer is freed again when no thread can be had.
// Returns whether the worker runs.
bool startCloudWorker(int imageSize, void (*entry)());
// Sets the stop flag, waits up to cloudWorkerStopMilliseconds for the worker to end, forces it
// beyond that, and frees the image once no worker can write it any more.
void stopCloudWorker();
bool cloudWorkerRunning();

extern int cloudWorkerStopMilliseconds;
