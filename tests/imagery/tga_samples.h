// TGA files made on the spot: an 18-byte header followed by whatever pixel bytes a test wants.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> tgaFile(int width, int height, int depth, const std::vector<uint8_t>& pixels);
