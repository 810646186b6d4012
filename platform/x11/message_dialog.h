// How the saver shows a message: always on standard error, and in a window when there is a display
// to show it on (a GTK message dialog; xmessage on displays GTK cannot draw on, such as 8 bits).
#pragma once

// An XScreenSaver hack keeps to standard error: its window covers the screen and a dialog behind
// it would wait unseen.
void allowMessageWindows(bool allowed);
