// Frame times of a real start: the connection log from the first frame, then the moment the 3-D
// scene first appears, measured frame by frame on driven time (1/60 s a frame).
#pragma once

#include <string>

// Runs on the current context (the saver not yet started) and returns one JSON object: the
// longest frame of the run's first second beside twice the median frame of the log, the longest
// of the scene's first two seconds beside twice the median frame of the scene (its first four
// seconds), and the frames around the reveal.
std::string measureReveal(int width, int height, unsigned seed);
