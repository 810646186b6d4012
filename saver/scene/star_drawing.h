// The first loop of the 3-D pass: every star of the scene list, in one of two ways that give the
// same pixels.
#pragma once

enum class StarDrawing {
    Batched,  // a vertex array per point size: a few draws for the whole field
    OneByOne, // each star's own render: a begin/end pair and state changes per star
};

// Batched unless a test compares the two.
extern StarDrawing starDrawing;

// Draws every star in the scene list with the current (3-D) matrices.
void drawStars();

// Draws a whole field of faint points across a unit view the way the stars are drawn, out of
// sight, so that the first frame of the scene does not pay for it.
void warmUpStarDrawing();
