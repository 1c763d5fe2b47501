#pragma once

#include "ui/render/win/windows_headers.h"

#include <wincodec.h>
#include <wrl/client.h>

namespace ui {

// The picture codecs for one piece of work on the calling thread: COM is
// started for the thread while it lives (when nothing started it before), and
// factory() is null when the codecs cannot be reached.
class WicSession {
 public:
  WicSession();
  ~WicSession();
  WicSession(const WicSession&) = delete;
  WicSession& operator=(const WicSession&) = delete;

  IWICImagingFactory* factory() const { return factory_.Get(); }

 private:
  bool uninitialize_ = false;
  Microsoft::WRL::ComPtr<IWICImagingFactory> factory_;
};

}  // namespace ui
