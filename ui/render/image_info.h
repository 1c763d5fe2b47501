#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

// One decoded frame: premultiplied BGRA pixels (alpha in the high byte of each
// native 32-bit word), rows from the top, held in plain memory that every
// render back end reads as it is.
class ImageFrame {
 public:
  // Nothing when the size is not positive, too large, or memory runs out.
  // Starts transparent.
  static std::unique_ptr<ImageFrame> Create(int width, int height);
  ImageFrame(const ImageFrame&) = delete;
  ImageFrame& operator=(const ImageFrame&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }  // bytes per row, no padding
  uint8_t* data() { return pixels_.get(); }
  const uint8_t* data() const { return pixels_.get(); }

 private:
  ImageFrame(std::unique_ptr<uint8_t[]> pixels, int width, int height);

  std::unique_ptr<uint8_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
};

// A decoded picture: its size, one frame or the frames of an animation with
// the time each is shown, whether it carries per-pixel alpha, and whether it
// is held by the shared image cache.
struct ImageInfo {
  ImageInfo();
  ~ImageInfo();
  ImageInfo(const ImageInfo&) = delete;
  ImageInfo& operator=(const ImageInfo&) = delete;

  int width = 0;
  int height = 0;
  bool has_alpha = false;
  bool cached = false;
  std::vector<std::unique_ptr<ImageFrame>> frames;
  std::vector<int> delays_ms;  // one per frame; empty delays are 0

  int FrameCount() const { return static_cast<int>(frames.size()); }
  bool IsAnimated() const { return frames.size() > 1; }
  // Nothing for an index outside the frames.
  const ImageFrame* Frame(int index) const;
  int FrameDelayMs(int index) const;
};

}  // namespace ui
