/*
 * Bilinear resampling and fading of packed 32-bit pixels, with all four 8-bit channels handled
 * alike. Taps maps each destination column or row to two neighbouring source indexes and the
 * weight of the second. ScalePicture blends along x on the two rows named by its row tap, then
 * blends those two results along y.
 */
#include "ui/render/win/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ui {
namespace {

struct Tap {
  int first;
  int second;
  // Runs from 0 to 256: 0 takes only first, 256 only second.
  uint32_t weight;  // of the second, in 1/256
};

// Where each destination pixel's centre falls among the source pixels.
std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    // Centres are aligned and edges repeat. From 4 to 2 gives at 0.5 and 2.5 (taps 0/1 and 2/3,
    // weight 128 each). From 2 to 4 gives -0.25, clamped to 0, so the first output copies pixel 0.
    const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(from - 1));
    const int first = static_cast<int>(std::floor(at));
    const int second = std::min(first + 1, from - 1);
    taps[static_cast<size_t>(i)] = {first, second, static_cast<uint32_t>(std::lround((at - first) * 256))};
  }
  return taps;
}

uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Adding 128 before the shift by 8 rounds to nearest.
    result |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
  }
  return result;
}

}  // namespace

std::vector<uint32_t> ScalePicture(const uint8_t* pixels, int stride, int width, int height, int to_width,
                                   int to_height) {
  std::vector<uint32_t> out(static_cast<size_t>(to_width) * static_cast<size_t>(to_height));
  if (width < 1 || height < 1 || to_width < 1 || to_height < 1) return out;
  const std::vector<Tap> xs = Taps(width, to_width);
  const std::vector<Tap> ys = Taps(height, to_height);
  // stride counts bytes, so padding at the end of a row is stepped over.
  auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride); };
  for (int y = 0; y < to_height; ++y) {
    const Tap& ty = ys[static_cast<size_t>(y)];
    const uint32_t* top = row(ty.first);
    const uint32_t* bottom = row(ty.second);
    uint32_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(to_width);
    for (int x = 0; x < to_width; ++x) {
      const Tap& tx = xs[static_cast<size_t>(x)];
      dst[x] = Mix(Mix(top[tx.first], top[tx.second], tx.weight), Mix(bottom[tx.first], bottom[tx.second], tx.weight),
                   ty.weight);
    }
  }
  return out;
}

void FadePicture(std::vector<uint32_t>* pixels, uint8_t opacity) {
  if (opacity == 255) return;
  for (uint32_t& pixel : *pixels) {
    uint32_t faded = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t t = ((pixel >> shift) & 0xFF) * opacity + 128;
      // (t + (t >> 8)) >> 8 divides by 255 with rounding: channel 255 at opacity 128 gives t
      // 32768, then (32768 + 128) >> 8 = 128.
      faded |= ((t + (t >> 8)) >> 8) << shift;
    }
    pixel = faded;
  }
}

}  // namespace ui
