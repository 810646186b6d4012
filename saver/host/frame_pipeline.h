// The saver's order of work: GL start-up once, then per frame an update and a draw.
#pragma once

// Texture of the bitmap font; -1 while there is none (text drawing is then skipped).
extern int fontTexture;

void initScene(); // runs once, at the GL window's first size
void updateFrame();
void drawFrame(); // drawScene3d when it is time, then drawOverlays
void drawScene3d();
void drawOverlays();
// True after the frame that ended the connection log (the first to show the scene after it),
// until the next frame: what the log's text took from the heap can then be given back.
bool connectionLogEndedThisFrame();
