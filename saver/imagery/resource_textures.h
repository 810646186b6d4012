// Image resources of the program turned into OpenGL textures. Each loader uploads into the texture
// the caller has created and bound to GL_TEXTURE_2D; a resource that is missing or cannot be
// decoded leaves that texture without an image.
#pragma once

#include <cstddef>

// Pixel size of the last image either loader uploaded (unchanged when a load fails).
extern int lastImageWidth;
extern int lastImageHeight;

// JPEG resource of type "JPG": a full mipmap chain, linear filtering. True when uploaded.
bool loadJpegTexture(int resourceId);
// TGA resource of type "tga": one level, nearest filtering, repeat wrap, RGB or RGBA as stored.
bool loadTgaTexture(int resourceId);

// The same from bytes in memory.
bool uploadJpegTexture(const unsigned char* data, size_t size);
bool uploadTgaTexture(const unsigned char* data, size_t size);
