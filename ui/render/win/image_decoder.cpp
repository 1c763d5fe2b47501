#include "ui/render/image_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "ui/core/geometry.h"
#include "ui/render/win/wic_session.h"

namespace ui {
namespace {

using Microsoft::WRL::ComPtr;

// An animation that never comes back to its first frame is cut here.
constexpr UINT kMaxFrames = 1000;

// Whether the frame's own pixel format carries transparency.
bool FormatHasAlpha(IWICImagingFactory* factory, IWICBitmapSource* source) {
  WICPixelFormatGUID format{};
  if (FAILED(source->GetPixelFormat(&format))) return false;
  ComPtr<IWICComponentInfo> component;
  ComPtr<IWICPixelFormatInfo2> info;
  BOOL transparent = FALSE;
  if (SUCCEEDED(factory->CreateComponentInfo(format, &component)) && SUCCEEDED(component.As(&info)) &&
      SUCCEEDED(info->SupportsTransparency(&transparent)) && transparent)
    return true;
  // An indexed format keeps its transparency in the palette (a PNG's tRNS).
  ComPtr<IWICPalette> palette;
  BOOL palette_alpha = FALSE;
  return SUCCEEDED(factory->CreatePalette(&palette)) && SUCCEEDED(source->CopyPalette(palette.Get())) &&
         SUCCEEDED(palette->HasAlpha(&palette_alpha)) && palette_alpha;
}

// The frame as premultiplied BGRA, nothing when it cannot be converted.
std::unique_ptr<ImageFrame> CopyFrame(IWICBitmapSource* source) {
  UINT width = 0, height = 0;
  if (FAILED(source->GetSize(&width, &height)) || width > INT_MAX || height > INT_MAX) return nullptr;
  ComPtr<IWICBitmapSource> converted;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, source, &converted))) return nullptr;
  auto frame = ImageFrame::Create(static_cast<int>(width), static_cast<int>(height));
  if (!frame) return nullptr;
  const UINT stride = static_cast<UINT>(frame->stride());
  if (FAILED(converted->CopyPixels(nullptr, stride, stride * height, frame->data()))) return nullptr;
  return frame;
}

// A number of GIF metadata (0 when missing): of the whole picture through
// the decoder's reader, or of a frame through the frame's.
template <typename Source>
UINT GifNumber(Source* source, const wchar_t* name) {
  ComPtr<IWICMetadataQueryReader> reader;
  if (FAILED(source->GetMetadataQueryReader(&reader))) return 0;
  PROPVARIANT value;
  PropVariantInit(&value);
  UINT result = 0;
  if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
    if (value.vt == VT_UI2) result = value.uiVal;
    if (value.vt == VT_UI1) result = value.bVal;
  }
  PropVariantClear(&value);
  return result;
}

// Composes the frames of a GIF onto its logical screen as a player shows
// them: each frame's part at its place, then disposed of as it asks (2:
// cleared to transparent, 3: the screen before it restored).
std::unique_ptr<ImageInfo> DecodeGif(IWICBitmapDecoder* decoder, UINT count) {
  const int screen_w = static_cast<int>(GifNumber(decoder, L"/logscrdesc/Width"));
  const int screen_h = static_cast<int>(GifNumber(decoder, L"/logscrdesc/Height"));
  auto canvas = ImageFrame::Create(screen_w, screen_h);
  if (!canvas) return nullptr;
  auto info = std::make_unique<ImageInfo>();
  info->width = screen_w;
  info->height = screen_h;
  info->has_alpha = true;  // what no frame covers shows through
  const size_t bytes = static_cast<size_t>(canvas->stride()) * static_cast<size_t>(screen_h);
  for (UINT i = 0; i < std::min(count, kMaxFrames); ++i) {
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(i, &frame))) break;
    auto part = CopyFrame(frame.Get());
    if (!part) break;
    const int left = static_cast<int>(GifNumber(frame.Get(), L"/imgdesc/Left"));
    const int top = static_cast<int>(GifNumber(frame.Get(), L"/imgdesc/Top"));
    const UINT disposal = GifNumber(frame.Get(), L"/grctlext/Disposal");
    std::vector<uint8_t> before;
    if (disposal == 3) before.assign(canvas->data(), canvas->data() + bytes);
    const UiRect area = UiRect{left, top, left + part->width(), top + part->height()}.Intersect(
        {0, 0, screen_w, screen_h});
    for (int y = area.top; y < area.bottom; ++y) {
      const auto* src = reinterpret_cast<const uint32_t*>(part->data() + (y - top) * part->stride());
      auto* dst = reinterpret_cast<uint32_t*>(canvas->data() + y * canvas->stride());
      for (int x = area.left; x < area.right; ++x) {
        const uint32_t p = src[x - left];
        if (p >> 24) dst[x] = p;  // GIF pixels are opaque or transparent
      }
    }
    auto shown = ImageFrame::Create(screen_w, screen_h);
    if (!shown) break;
    std::memcpy(shown->data(), canvas->data(), bytes);
    info->frames.push_back(std::move(shown));
    info->delays_ms.push_back(static_cast<int>(GifNumber(frame.Get(), L"/grctlext/Delay")) * 10);
    if (disposal == 2) {
      for (int y = area.top; y < area.bottom; ++y)
        std::memset(canvas->data() + y * canvas->stride() + area.left * 4, 0, static_cast<size_t>(area.Width()) * 4);
    } else if (disposal == 3) {
      std::memcpy(canvas->data(), before.data(), bytes);
    }
  }
  if (info->frames.empty()) return nullptr;
  // A still GIF reads as a still picture.
  if (info->frames.size() == 1) info->delays_ms[0] = 0;
  return info;
}

}  // namespace

std::unique_ptr<ImageInfo> DecodeImage(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > UINT_MAX) return nullptr;
  WicSession wic;
  IWICImagingFactory* factory = wic.factory();
  if (!factory) return nullptr;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
    return nullptr;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)))
    return nullptr;
  UINT count = 0;
  if (FAILED(decoder->GetFrameCount(&count)) || count == 0) return nullptr;
  GUID container{};
  decoder->GetContainerFormat(&container);
  if (container == GUID_ContainerFormatGif) return DecodeGif(decoder.Get(), count);

  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return nullptr;
  auto pixels = CopyFrame(frame.Get());
  if (!pixels) return nullptr;
  auto info = std::make_unique<ImageInfo>();
  info->width = pixels->width();
  info->height = pixels->height();
  info->has_alpha = FormatHasAlpha(factory, frame.Get());
  info->frames.push_back(std::move(pixels));
  info->delays_ms.push_back(0);
  return info;
}

}  // namespace ui
