#pragma once

#include <cstdint>
#include <vector>

namespace ui {

// Stretches premultiplied BGRA pixels to another size with bilinear
// filtering, the edge pixels repeating outward (so a piece never takes colour
// from beyond its own edges). GDI+ stretches are not placed alike on every
// system that runs the program; pictures drawn 1:1 are.
std::vector<uint32_t> ScalePicture(const uint8_t* pixels, int stride, int width, int height, int to_width,
                                   int to_height);

// Multiplies every channel by opacity / 255, rounded, as the Cairo back end
// does (GDI+'s colour matrix works in floats and lands one below).
void FadePicture(std::vector<uint32_t>* pixels, uint8_t opacity);

}  // namespace ui
