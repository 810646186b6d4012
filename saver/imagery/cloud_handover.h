// What the frame thread and the cloud worker share: the image buffer and its results, the state
// word and the stop flag. The worker writes the results only while the state is 1 and publishes
// them by storing 2 (release); the frame thread reads them after loading 2 (acquire) and hands
// the buffer back by storing 0.
#pragma once

#include "saver/camera/vec3.h"

#include <atomic>

enum CloudStateValue { CloudWanted = 0, CloudGenerating = 1, CloudReady = 2 };

extern std::atomic<int> cloudState;
extern std::atomic<bool> cloudStop;
extern int cloudImageSize;
extern unsigned char* cloudImage;
extern double cloudCoverage;
extern Vec3 cloudTint;

// Stores a new state and wakes whichever side waits for it.
void publishCloudState(int state);
// Sets the stop flag and wakes a waiting worker.
void requestCloudStop();
// Blocks the worker until the state is `wanted` or the stop flag is set; no spinning.
void waitForCloudState(int wanted);
