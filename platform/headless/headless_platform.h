// What the offscreen platform adds to the platform operations.
#pragma once

// True once the saver asked its own window to close.
bool headlessCloseRequested();
