/*
 * Encodes a render context's pixels into a PNG file with WIC. The context's memory is wrapped as a
 * premultiplied BGRA bitmap, and a stream is opened on the path converted to UTF-16. The encoder
 * and frame steps then run as one chain of HRESULT checks. False comes back for an empty size,
 * missing bits, no factory or the first step that fails.
 */
#include "ui/render/png_writer.h"

#include "platform/utf.h"
#include "ui/render/render_context.h"
#include "ui/render/win/wic_session.h"

namespace ui {

using Microsoft::WRL::ComPtr;

bool WritePng(IRenderContext& render, const std::string& path) {
  const UiSize size = render.GetSize();
  uint8_t* bits = render.GetBits();
  if (size.cx <= 0 || size.cy <= 0 || !bits) return false;
  // Declared before the COM pointers, so they are released before the session is destroyed.
  WicSession wic;
  IWICImagingFactory* factory = wic.factory();
  if (!factory) return false;
  const std::u16string wide_path = platform::Utf8ToUtf16(path);
  const UINT stride = static_cast<UINT>(render.GetStride());
  // The encoder takes the premultiplied pixels and stores them straight, as
  // PNG keeps them.
  ComPtr<IWICBitmap> bitmap;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // The && chain stops at the first failure. The encoder must be initialised before it makes a
  // frame, and the frame committed before the encoder.
  return SUCCEEDED(factory->CreateBitmapFromMemory(static_cast<UINT>(size.cx), static_cast<UINT>(size.cy),
                                                   GUID_WICPixelFormat32bppPBGRA, stride,
                                                   stride * static_cast<UINT>(size.cy), bits, &bitmap)) &&
         SUCCEEDED(factory->CreateStream(&stream)) &&
         SUCCEEDED(stream->InitializeFromFilename(reinterpret_cast<const wchar_t*>(wide_path.c_str()),
                                                  GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
         SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(static_cast<UINT>(size.cx), static_cast<UINT>(size.cy))) &&
         SUCCEEDED(frame->SetPixelFormat(&format)) && SUCCEEDED(frame->WriteSource(bitmap.Get(), nullptr)) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace ui
