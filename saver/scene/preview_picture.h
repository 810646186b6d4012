// The picture that preview mode shows in the display settings' small window.
#pragma once

// Loads JPEG resource 222 into a new texture and puts it up as a screen sprite, centred and one
// tenth wider than the window; it stays until teardown.
void createPreviewPicture();
