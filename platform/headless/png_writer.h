#pragma once

// Writes RGB rows (top row first) as a PNG file; false when the file cannot be written.
bool writePng(const char* path, int width, int height, const unsigned char* rgb);
