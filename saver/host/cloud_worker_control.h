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
// Waits, without spinning, until the cloud worker has a picture ready, so that frames on driven
// time do not depend on how fast the worker's thread happens to run. False when no worker runs.
bool waitForCloudPicture();

extern int cloudWorkerStopMilliseconds;
