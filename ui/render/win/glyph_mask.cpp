/*
 * Rasterises DirectWrite layouts into a GDI bitmap render target and reads grey-scale coverage
 * back from its pixels. Create must succeed first: it makes the target and linear rendering
 * parameters, and keeps a pointer to the bitmap's pixels. Draw hands the layout an on-stack
 * Renderer, which sends glyph runs to the target and paints underline and strikethrough bars
 * straight into the pixels.
 */
#include "ui/render/win/glyph_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui {

// DirectWrite's callback for a layout's glyph runs and lines. It lives on the
// stack for one Draw, so its reference count is not kept.
class GlyphMask::Renderer : public IDWriteTextRenderer {
 public:
  explicit Renderer(GlyphMask* mask) : mask_(mask) {}
  virtual ~Renderer() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDWritePixelSnapping) || id == __uuidof(IDWriteTextRenderer)) {
      *object = static_cast<IDWriteTextRenderer*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts keep Release from ever deleting the renderer, so the stack object outlives
  // whatever references the layout takes.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
    *disabled = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
    *transform = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixels) override {
    *pixels = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT y, DWRITE_MEASURING_MODE mode,
                                         const DWRITE_GLYPH_RUN* run, const DWRITE_GLYPH_RUN_DESCRIPTION*,
                                         IUnknown*) override {
    // Glyphs are drawn white on the black bitmap, so each colour channel holds the coverage
    // directly.
    return mask_->target_->DrawGlyphRun(x, y, mode, run, mask_->params_.Get(), RGB(255, 255, 255), nullptr);
  }
  HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT x, FLOAT y, const DWRITE_UNDERLINE* line,
                                          IUnknown*) override {
    // The offset is relative to the baseline at y, and the bar is filled as full coverage, with no
    // antialiasing.
    mask_->FillCoverage(x, y + line->offset, line->width, line->thickness);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT x, FLOAT y, const DWRITE_STRIKETHROUGH* line,
                                              IUnknown*) override {
    mask_->FillCoverage(x, y + line->offset, line->width, line->thickness);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                             IUnknown*) override {
    return E_NOTIMPL;
  }

 private:
  GlyphMask* mask_;
};

GlyphMask::GlyphMask() = default;
GlyphMask::~GlyphMask() = default;

bool GlyphMask::Create(int width, int height) {
  IDWriteFactory* factory = DirectWriteFactory();
  if (!factory || width < 1 || height < 1) return false;
  Microsoft::WRL::ComPtr<IDWriteGdiInterop> interop;
  if (FAILED(factory->GetGdiInterop(&interop)) ||
      FAILED(interop->CreateBitmapRenderTarget(nullptr, static_cast<UINT32>(width), static_cast<UINT32>(height),
                                               &target_)))
    return false;
  // Linear grey-scale coverage: no gamma, no contrast boost, no colour fringes.
  if (FAILED(factory->CreateCustomRenderingParams(1.0f, 0.0f, 0.0f, DWRITE_PIXEL_GEOMETRY_FLAT,
                                                  DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC, &params_)))
    return false;
  // One pixel per DIP matches GetPixelsPerDip above, so layout units map one-to-one onto mask
  // pixels.
  target_->SetPixelsPerDip(1.0f);
  DIBSECTION dib{};
  // The pixels are read in place from the DIB section selected into the target's memory DC;
  // Coverage's 4-byte step requires a 32-bit bitmap.
  HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(target_->GetMemoryDC(), OBJ_BITMAP));
  if (!bitmap || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits ||
      dib.dsBm.bmBitsPixel != 32)
    return false;
  // bits_ points into the target's own bitmap, so it stays valid only as long as target_ lives.
  bits_ = static_cast<const uint8_t*>(dib.dsBm.bmBits);
  stride_ = dib.dsBm.bmWidthBytes;
  width_ = width;
  height_ = height;
  // The target's bitmap starts black; clear it anyway, its contents are not promised.
  std::memset(const_cast<uint8_t*>(bits_), 0, static_cast<size_t>(stride_) * static_cast<size_t>(height));
  return true;
}

void GlyphMask::Draw(IDWriteTextLayout* layout, float x, float y) {
  if (!target_) return;
  Renderer renderer(this);
  layout->Draw(nullptr, &renderer, x, y);
  // GDI may batch drawing; flushing makes the pixels current before Coverage reads them.
  GdiFlush();
}

uint8_t GlyphMask::Coverage(int x, int y) const {
  const uint8_t* pixel = bits_ + static_cast<ptrdiff_t>(y) * stride_ + x * 4;
  // The brightest of the blue, green and red bytes is taken as the coverage; the fourth byte is
  // ignored.
  return std::max({pixel[0], pixel[1], pixel[2]});
}

void GlyphMask::FillCoverage(float left, float top, float width, float height) {
  // The rectangle is rounded to pixels and clamped to the mask; for example, left 2.4 and width
  // 10.3 give columns [2, 13).
  const int x0 = std::max(0, static_cast<int>(std::lround(left)));
  const int x1 = std::min(width_, static_cast<int>(std::lround(left + width)));
  const int y0 = std::max(0, static_cast<int>(std::lround(top)));
  // At least one row is filled for thin lines: top 5.2 and thickness 0.2 round to 5 and 5, and y1
  // becomes 6.
  const int y1 = std::min(height_, std::max(y0 + 1, static_cast<int>(std::lround(top + height))));
  // When the line lies off to one side, x1 falls below x0 and each row's fill length becomes zero.
  for (int y = y0; y < y1; ++y)
    std::memset(const_cast<uint8_t*>(bits_) + static_cast<ptrdiff_t>(y) * stride_ + x0 * 4, 0xFF,
                static_cast<size_t>(std::max(0, x1 - x0)) * 4);
}

}  // namespace ui
