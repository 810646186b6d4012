// Drawing every kind of thing the saver draws once, ahead of time, where nobody sees it: a
// software GL driver builds its code for each new combination of state the first time it is
// drawn, which takes tens of milliseconds and would stall the frame in which it happens. Each
// call draws into the back buffer; the caller clears it before anything is shown.
#pragma once

// Text and screen sprites (each flare picture, the font picture), as the overlay pass draws them.
void warmUpOverlayDrawing();
// A whole field of stars of both sizes, glows of both sun textures, a cloud's alpha texture and a
// route line, as the 3-D pass draws them.
void warmUpSceneDrawing();
