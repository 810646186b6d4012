// The two glow pictures of the suns, computed once at start-up: A is the spiky glow of ordinary
// suns (rings, a cross and both diagonals), B the plain glow of the others.
#pragma once

#include <cstdint>
#include <vector>

enum class SunGlow { Spiky, Plain };

// n x n RGBA pixels, rows from 0: white everywhere, the glow in the alpha bytes.
std::vector<uint8_t> sunGlowPixels(int n, SunGlow glow);

// Makes a texture name in `name`, binds it and uploads the glow with its mipmaps at the side
// chooseTextureSize(256) gives; the texture stays empty when no side fits.
void buildSunTexture(uint32_t& name, SunGlow glow);
