// Frame times of a real start: the connection log from the first frame, then the moment the 3-D
// scene first appears, measured frame by frame on driven time (1/60 s a frame).
#pragma once

#include <string>

// Runs on the current context (the saver not yet started) and returns one JSON object: the
// median frame, the longest frame of the run's first second and of the scene's first two seconds
// (each beside the floor of twice the median), and the frames around the reveal.
std::string measureReveal(int width, int height, unsigned seed);
