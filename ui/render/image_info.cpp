/*
 * Allocates decoded frames as zeroed, tightly packed buffers of 4 bytes per pixel, and gives
 * bounds-checked access to an image's frames and their delays.
 */
#include "ui/render/image_info.h"

#include <new>

namespace ui {

// The largest side the drawing surfaces of both back ends accept.
constexpr int kMaxSide = 32767;

std::unique_ptr<ImageFrame> ImageFrame::Create(int width, int height) {
  // Both sides are capped at kMaxSide, so the byte count is at most 4,294,705,156 and fits even a
  // 32-bit size_t.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // The trailing () zeroes every byte, which is why a new frame starts transparent; nothrow turns
  // a failed allocation into null.
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]());
  if (!pixels) return nullptr;
  return std::unique_ptr<ImageFrame>(new ImageFrame(std::move(pixels), width, height));
}

ImageFrame::ImageFrame(std::unique_ptr<uint8_t[]> pixels, int width, int height)
    : pixels_(std::move(pixels)), width_(width), height_(height) {}

ImageInfo::ImageInfo() = default;
ImageInfo::~ImageInfo() = default;

const ImageFrame* ImageInfo::Frame(int index) const {
  if (index < 0 || index >= FrameCount()) return nullptr;
  return frames[static_cast<size_t>(index)].get();
}

int ImageInfo::FrameDelayMs(int index) const {
  // Checked against delays_ms rather than FrameCount, so a frame with no delay gives 0.
  if (index < 0 || static_cast<size_t>(index) >= delays_ms.size()) return 0;
  return delays_ms[static_cast<size_t>(index)];
}

}  // namespace ui
